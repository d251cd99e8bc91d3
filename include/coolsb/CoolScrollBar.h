// The custom-drawn scroll-bar kit: takes over the non-client scroll bars of a window (subclassing it),
// keeps their scroll information itself, hit-tests, tracks and scrolls them, and paints them itself or
// hands each part to a process-wide drawing callback.
//
// A window taken over carries the property kCoolSBProperty (for outside code; the kit itself finds its
// windows in a table of the process, as CoolSB_IsInitialized does). Its scroll calls must reach the CoolSB_
// scroll functions below instead of user32's (the framework patches user32 for that); the kit itself
// reads user32's scroll information once, when it takes a window over.
#pragma once

#include <windows.h>

// The window property that marks a window taken over.
#define COOLSB_PROPERTY L"CoolSBSubclassPtr"

// Drawing requests.
const UINT kCoolSBCustomDrawCode = static_cast<UINT>(-4095);
const DWORD kCoolSBStagePrePaint = 1;  // before a bar is painted
const DWORD kCoolSBStageItem = 0x10001; // one part
const LRESULT kCoolSBSkipDefault = 4;   // the answer at the pre-paint stage that hands parts to the callback

// Parts of a bar.
const UINT kCoolSBPartFirstArrow = 0;  // up or left
const UINT kCoolSBPartSecondArrow = 1; // down or right
const UINT kCoolSBPartTrackBefore = 2;
const UINT kCoolSBPartTrackAfter = 3;
const UINT kCoolSBPartThumb = 5;
const UINT kCoolSBPartNone = static_cast<UINT>(-1);

// Part states.
const UINT kCoolSBStateNormal = 0;
const UINT kCoolSBStatePressed = 1;
const UINT kCoolSBStateDisabled = 4;
const UINT kCoolSBStateHot = 64;

// The bar of a drawing request: SB_HORZ, SB_VERT, or the corner between two bars.
const UINT kCoolSBCorner = 3;

// Style values of a bar; the framework asks for kCoolSBStyleFlat.
const UINT kCoolSBStyleNormal = 0;
const UINT kCoolSBStyleFlat = 2;

// The record handed to the drawing callback (32-bit fields).
struct CoolSBCustomDraw {
    HWND window;
    UINT_PTR controlId;
    UINT code;
    DWORD stage;
    HDC dc;
    RECT rect;
    UINT part;
    UINT state;
    UINT bar;
};

class ICoolSBDrawCallback {
public:
    // kCoolSBSkipDefault at the pre-paint stage: parts go to the callback; anything else: the kit draws.
    virtual LRESULT OnCustomDraw(int code, CoolSBCustomDraw *record) = 0;
};

// FALSE when the window is no window or already carries the property.
BOOL CoolSB_Initialize(HWND window, DWORD flags);
BOOL CoolSB_Uninitialize(HWND window);
BOOL CoolSB_IsInitialized(HWND window);
// bar: SB_HORZ, SB_VERT or SB_BOTH.
BOOL CoolSB_SetStyle(HWND window, int bar, UINT style);
// arrowLength along the bar, thickness across it; 0 or outside -8 to 256 refused, below 0 the system's.
BOOL CoolSB_SetSize(HWND window, int bar, int arrowLength, int thickness);
BOOL CoolSB_SetMinThumbSize(HWND window, int bar, UINT size);
// Drops the kit's shared drawing resources.
void CoolSB_ReleaseResources();
// The process-wide drawing callback (borrowed); null: the kit draws every part itself.
void CoolSB_SetDrawCallback(ICoolSBDrawCallback *callback);
ICoolSBDrawCallback *CoolSB_GetDrawCallback();

// The scroll functions of a window taken over; SB_HORZ and SB_VERT (and SB_BOTH where user32's takes it).
BOOL CoolSB_EnableScrollBar(HWND window, int bar, UINT arrows);
BOOL CoolSB_GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
int CoolSB_GetScrollPos(HWND window, int bar);
BOOL CoolSB_GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum);
int CoolSB_SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
int CoolSB_SetScrollPos(HWND window, int bar, int position, BOOL redraw);
BOOL CoolSB_SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL CoolSB_ShowScrollBar(HWND window, int bar, BOOL show);

// What the kit holds of one bar (tests and the framework's checks).
struct CoolSBBarState {
    BOOL visible;
    UINT arrowsDisabled; // ESB_ flags
    UINT style;
    int arrowLength;
    int thickness;
    UINT minThumb;
    RECT windowRect; // the bar in window coordinates, empty when hidden
};
BOOL CoolSB_GetBarState(HWND window, int bar, CoolSBBarState *state);
