/*
 * Helpers for sample programs: a timed message loop, a copy of a window's client pixels and a
 * checked parser for a number of seconds.
 */
#include "SampleWindow.h"

#include <stdio.h>
#include <stdlib.h>

void PumpMessages(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    // The queue is emptied before the time is tested, so ms = 0 still dispatches what is waiting.
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The signed difference survives the tick counter's wrap: end 0x10 minus now 0xFFFFFFF0 is
        // 32 ms left.
        if (static_cast<int>(end - GetTickCount()) <= 0)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (true);
}

BOOL CaptureClient(HWND hwnd, int width, int height, DWORD *pixels)
{
    HDC window = GetDC(hwnd);
    if (!window)
        return FALSE;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HDC memory = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    BOOL ok = FALSE;
    if (memory && dib && bits) {
        HGDIOBJ old = SelectObject(memory, dib);
        ok = BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
        // GDI may batch calls; flush before reading the bits directly.
        GdiFlush();
        SelectObject(memory, old);
        if (ok)
            for (int i = 0; i < width * height; ++i)
                pixels[i] = static_cast<const DWORD *>(bits)[i] | 0xFF000000;
    }
    if (dib)
        DeleteObject(dib);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return ok;
}


BOOL ParseStaySeconds(const char *program, const wchar_t *text, int *seconds)
{
    const long kMaxStay = 3600;
    wchar_t *end = nullptr;
    long n = wcstol(text, &end, 10);
    // Rejects empty text (end == text) and trailing characters such as "5x"; an overflowing number
    // comes back as LONG_MAX and fails the range test.
    if (!end || *end || end == text || n < 0 || n > kMaxStay) {
        fprintf(stderr, "%s: --stay wants seconds from 0 to %ld, not '%ls'\n", program, kMaxStay, text);
        return FALSE;
    }
    *seconds = static_cast<int>(n);
    return TRUE;
}
