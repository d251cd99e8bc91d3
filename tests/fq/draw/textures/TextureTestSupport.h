// Helpers of the texture tests: small image files written by the tests themselves, canvases read back
// pixel by pixel, draw objects made through the object registry, and a stand-in skin manager service.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "FqDraw.h"
#include "FqFrame.h"
#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "pentrix/Pentrix.h"
#include "TestCanvas.h"

using atl::CComPtr;

// A rectangle argument written in place: RectArg(0, 0, 4, 4) where a const RECT* is taken.
struct RectArg {
    RECT r;
    RectArg(LONG left, LONG top, LONG right, LONG bottom) : r{left, top, right, bottom} {}
    operator const RECT *() const { return &r; }
};

// The colour of pixel (x, y) of the 4x4 test pattern: all sixteen differ; opaque 0xAARRGGBB.
DWORD PatternPixel(int x, int y);

// A folder of its own for this run's image files (made on first use).
std::wstring FixtureDir();
// Writes the 4x4 pattern as a 24-bit BMP.
std::wstring WritePattern(const std::wstring &name);
// Writes a 24-bit BMP of width x height, pixels given top row first as 0x00RRGGBB.
std::wstring WriteBmp(const std::wstring &name, int width, int height, const std::vector<DWORD> &pixels);
// Writes a 32-bit PNG with straight alpha, pixels 0xAARRGGBB top row first.
std::wstring WritePngAlpha(const std::wstring &name, int width, int height, const std::vector<DWORD> &pixels);
// Writes an 8-bit GIF: palette entries 0x00RRGGBB, pixels as palette indices top row first, and the
// transparent index (-1 for none).
std::wstring WriteGif(const std::wstring &name, int width, int height, const std::vector<DWORD> &palette,
                      const std::vector<BYTE> &indices, int transIndex);

// An animated GIF written by the image library's own encoder: frames of width x height, each filled
// with one colour (0x00RRGGBB), with its delay in hundredths of a second.
std::wstring WriteAnimatedGif(const std::wstring &name, int width, int height, const std::vector<DWORD> &colors,
                              const std::vector<DWORD> &delays);

// A canvas over a window's DC, with the window set, as the window painting prepares it. The window is
// shown: a hidden one collects no update region.
class WindowCanvas {
public:
    WindowCanvas()
    {
        hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                               200, nullptr, nullptr, nullptr, nullptr);
        dc = GetDC(hwnd);
        canvas = CreateCanvasFromDC(dc);
        SetCanvasWindow(canvas, hwnd);
    }
    ~WindowCanvas()
    {
        DeleteCanvas(canvas);
        ReleaseDC(hwnd, dc);
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    bool HasUpdate() { return GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; }
    HWND hwnd;
    HDC dc;
    HPCANVAS canvas;
};

CComPtr<IFqTexture> NewTexture(const std::wstring &file = L"");
// A brush filling with one opaque colour.
CComPtr<IFqDraw> NewSolid(DWORD argb);
CComPtr<IJvData> NewNode();
// A raw 32-byte value of four doubles, as markup stores "texCoord".
void PutRectPair(IJvData *node, LPCWSTR name, double l, double t, double r, double b);

// The skin-change listeners the skin manager service holds.
int SkinListenerCount();
// A skin folder under the fixture folder: an empty "skin-config.xml" and a "ReplaceTexture" folder.
std::wstring MakeSkinFolder(const std::wstring &name);
