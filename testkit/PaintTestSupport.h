// Helpers of the painting tests: a window element stand-in over a real native window whose WM_PAINT
// goes to the window painting, frames with a hook that logs and paints their paint messages, a
// solid-colour draw object, and the pixels of the window canvas read back at the end of a paint.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "FqDraw.h"
#include "FqFrame.h"
#include "FqPopupWin.h"
#include "pentrix/Pentrix.h"
#include "PumpMessages.h"

// One paint-family message a frame saw at its own handle step.
struct PaintSeen {
    std::string frame;
    DWORD id;
    HPCANVAS canvas;
    RECT rect;
    BOOL painting; // the process-wide painting state when it was seen
};

// Pixels of one canvas, device coordinates.
struct CanvasPixels {
    int width = 0;
    int height = 0;
    DWORD filter = 0;
    std::vector<DWORD> bits;
    DWORD At(int x, int y) const { return bits.empty() ? 0xDEADBEEF : bits[y * width + x]; }
};

std::vector<DWORD> SeenIds(const std::vector<PaintSeen> &log, const std::string &frame);
std::vector<std::string> FramesThatSaw(const std::vector<PaintSeen> &log, DWORD id);

// The test window element: answers IFqPopupWin (so IFqWin too) over a control implementation and a
// native window made by the fixture.
class PaintTestWin;
IFqPopupWin *NewPaintTestWin(HWND hwnd, RECT rect, PaintTestWin **impl = nullptr);
void SetOwnerDraw(IFqPopupWin *win, BOOL ownerDraw);

// A native window whose WM_PAINT calls the window painting for the root frame set with
// SetPaintRoot; unhandled paints go to DefWindowProc and are counted.
HWND NewPaintWindow(int x, int y, int width, int height, DWORD exStyle = 0);
void SetPaintRoot(HWND hwnd, IFqFrame *root);
extern int g_defaultPaints;

// A solid-colour draw object (premultiplied 0xAARRGGBB) counting its draws.
IFqDraw *NewSolidDraw(DWORD argb, int *draws = nullptr);

// A frame at rect (parent coordinates), inserted under parent when given, with a paint hook that logs
// to log under name and fills the frame with argb (0: paints nothing) on erase. One reference.
IFqFrame *NewPaintFrame(IFqFrame *parent, RECT rect, const std::string &name, std::vector<PaintSeen> *log,
                        DWORD argb = 0);
// Adds the logging and filling hook to any frame.
void HookPaint(IFqFrame *frame, const std::string &name, std::vector<PaintSeen> *log, DWORD argb = 0,
               CanvasPixels *snapshot = nullptr);

// Paints the window now (invalidates it whole and runs WM_PAINT).
void PaintNow(HWND hwnd);
// The window's client pixels as BitBlt from its window DC (or from the screen for a layered window).
CanvasPixels ReadWindow(HWND hwnd, bool fromScreen = false);

// Colour channels of a 0xAARRGGBB pixel.
inline int A(DWORD p) { return (p >> 24) & 0xFF; }
inline int R(DWORD p) { return (p >> 16) & 0xFF; }
inline int G(DWORD p) { return (p >> 8) & 0xFF; }
inline int B(DWORD p) { return p & 0xFF; }
