/*
 * Maps a UI mode and stage to a window action: at stage 4, mode 1 gives 2 (tray) and mode 3 gives
 * 0 (show).
 */
#include "UIVisibilityTable.h"

const int UIVisibilityTable[UIVIS_MODE_COUNT][UIVIS_STAGE_COUNT] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 2, 1, 2, 3},
    {1, 1, 1, 1, 2, 2, 2, 3},
    {1, 1, 1, 1, 0, 1, 0, 3},
    {1, 1, 1, 1, 0, 0, 0, 3},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 0, 0, 0, 0, 0, 3},
    {1, 1, 1, 1, 1, 1, 1, 1},
};

int GetStageVisibility(int mode, int stage)
{
    if (mode < 0 || mode >= UIVIS_MODE_COUNT || stage < 0 || stage >= UIVIS_STAGE_COUNT)
        return UIVIS_KEEP;
    return UIVisibilityTable[mode][stage];
}
