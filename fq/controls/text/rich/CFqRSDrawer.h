// The painter of one visual state (0 normal, 1 pointer over it, 2 left button held) of the rich
// static's plain text or of one link. Measurements of a run always go through its normal-state drawer.
#pragma once

#include <windows.h>

#include <string>

#include "FqFont.h"

class CFqRSRun;

class CFqRSDrawer {
public:
    virtual ~CFqRSDrawer() {}
    // Paints every piece of the run, moved by origin (the area's place in the canvas).
    virtual void Draw(POINT origin, CFqRSRun &run, UINT_PTR canvas) = 0;
    // The size of the text drawn on one line.
    virtual void CalcTextSize(const std::wstring &text, SIZE *size, UINT_PTR canvas) = 0;
    // A null font keeps the one set before.
    virtual void SetFont(IFqFont *font) = 0;
    virtual void SetColor(DWORD argb) = 0;
    virtual void SetFormat(UINT format) = 0;
};
