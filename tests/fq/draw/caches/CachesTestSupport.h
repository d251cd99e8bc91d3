// Helpers of the cache tests: a frame whose window rectangle, screen rectangle and native window are
// set by the test, a popup window element over a plain native window that records what it is asked,
// offscreen canvases read back, and a native window that paints a frame the way the window painting
// does (through the frame's draw cache when it has one).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pentrix/Pentrix.h"
#include "PumpMessages.h"
#include "TestCanvas.h"
#include "FqDrawCache.h"
#include "FqFrame.h"
#include "FqPopupWin.h"


SIZE CanvasSize(HPCANVAS canvas);

// The values the test frame answers; the rest is a plain frame.
struct TestFrameGeometry {
    RECT window = {0, 0, 0, 0};
    RECT screen = {0, 0, 0, 0};
    HWND hwnd = nullptr;
};

// A new test frame with one reference; geometry points into the object (valid while it lives).
IFqFrame *NewTestFrame(RECT windowRect, TestFrameGeometry **geometry = nullptr);

// What the test popup was asked.
struct PopupLog {
    int created = 0;
    int destroyed = 0;
    HWND owner = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    RECT createRect = {0, 0, 0, 0};
    std::vector<UINT> showStates;
    std::vector<POINT> locations;
    IFqDraw *background = nullptr; // no reference; compared only
    HWND hwnd = nullptr;           // the native window of the last popup made
    bool failCreate = false;       // CreatePopup answers E_FAIL
};
extern PopupLog g_popupLog;

// Enters the test popup in the object registry under the popup's creation key.
void RegisterTestPopup();

// A native window (client area width x height at screen x, y) whose WM_PAINT paints the frame set
// with SetPaintFrame: through its draw cache when the frame's flag is set, filled with the colour.
HWND NewCachePaintWindow(int x, int y, int width, int height);
void SetPaintFrame(HWND hwnd, IFqFrame *frame, DWORD argb);
int PaintCount(HWND hwnd);

IFqDrawCacheMgr *GetManager();

// A font family this machine has installed: Tahoma where Wine sees it, else a common one. The tests
// of font sets need a face that is really there.
const wchar_t *InstalledFace();
