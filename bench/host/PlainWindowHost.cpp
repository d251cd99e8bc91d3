// The reference of the host memory figure: a plain Win32 window of the sample host's size that paints
// the same scene with GDI (panel, red rectangle, outlined green rectangle, half-transparent white band),
// shown for as long as the sample host shows its window, then, as the sample host does, read back and
// checked for its panel colour, and closed. Exit code 4 when the window did not paint.
#include <windows.h>

#include <stdlib.h>

#include "SampleWindow.h"

namespace {

const int kWidth = 320, kHeight = 200;
const DWORD kShownMs = 300; // the sample host pumps this long after its first paint
const DWORD kClosingMs = 50; // and this long after closing
const POINT kPanelProbe = {160, 10};
const COLORREF kPanel = RGB(0x2B, 0x57, 0x97), kRed = RGB(0xD0, 0x30, 0x30), kGreen = RGB(0x30, 0xA0, 0x50),
               kOutline = RGB(0x10, 0x10, 0x10);
const BYTE kGlassAlpha = 0x80;
const int kBorder = 3;

void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Paint(HDC dc)
{
    Fill(dc, {0, 0, kWidth, kHeight}, kPanel);
    Fill(dc, {20, 20, 140, 100}, kRed);
    Fill(dc, {180, 20, 300, 100}, kOutline);
    Fill(dc, {180 + kBorder, 20 + kBorder, 300 - kBorder, 100 - kBorder}, kGreen);
    // The glass band: white at half strength over what is there.
    HDC white = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ old = SelectObject(white, bitmap);
    SetPixel(white, 0, 0, RGB(255, 255, 255));
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, kGlassAlpha, 0};
    AlphaBlend(dc, 20, 120, 280, 60, white, 0, 0, 1, 1, blend);
    SelectObject(white, old);
    DeleteObject(bitmap);
    DeleteDC(white);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    OleInitialize(nullptr); // the sample host starts COM too
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"PlainWindowHost";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Hello plain", WS_POPUP | WS_VISIBLE, 100, 100, kWidth,
                                kHeight, nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 3;
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    PumpMessages(kShownMs);
    DWORD *pixels = static_cast<DWORD *>(calloc(static_cast<size_t>(kWidth) * kHeight, 4));
    const bool painted = pixels && CaptureClient(hwnd, kWidth, kHeight, pixels) &&
                         (pixels[kPanelProbe.y * kWidth + kPanelProbe.x] & 0xFFFFFF) ==
                             static_cast<DWORD>((GetRValue(kPanel) << 16) | (GetGValue(kPanel) << 8) | GetBValue(kPanel));
    free(pixels);
    DestroyWindow(hwnd);
    PumpMessages(kClosingMs);
    OleUninitialize();
    return painted ? 0 : 4;
}
