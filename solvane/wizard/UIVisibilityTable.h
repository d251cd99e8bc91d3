// Which stages of a run show the wizard, hide it or send it to the tray, by UI mode.
#pragma once

#include "WorkFlowInterfaces.h"

enum
{
    UIVIS_SHOW = 0,
    UIVIS_HIDE = 1,
    UIVIS_TRAY = 2,
    UIVIS_KEEP = 3,
};

// Stages of a run, entered by the workflow events.
enum
{
    UISTAGE_CONSTRUCTED = 0,
    UISTAGE_NETWORK = 1,
    UISTAGE_SELF_UPDATE = 2,
    UISTAGE_QUERY = 3,
    UISTAGE_SELECT = 4,
    UISTAGE_DOWNLOAD = 5,
    UISTAGE_INSTALL = 6,
    UISTAGE_SPARE = 7,
};

const int UIVIS_MODE_COUNT = 8;
const int UIVIS_STAGE_COUNT = 8;

// Row = UI mode, column = stage.
extern const int UIVisibilityTable[UIVIS_MODE_COUNT][UIVIS_STAGE_COUNT];

// The entry for mode and stage; out-of-range values leave the window as it is.
int GetStageVisibility(int mode, int stage);
