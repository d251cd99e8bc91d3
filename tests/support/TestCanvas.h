// Offscreen canvases of the drawing tests and their pixels read back.
#pragma once

#include <windows.h>

#include <vector>

#include "pentrix/Pentrix.h"

// Premultiplied 0xAARRGGBB of the canvas pixel at device (x, y); 0xDEADBEEF when it cannot be read.
inline DWORD CanvasPixel(HPCANVAS canvas, int x, int y)
{
    PXLOCKBITS lock = {};
    if (!LockCanvasBits(canvas, &lock, 0))
        return 0xDEADBEEF;
    DWORD value = 0xDEADBEEF;
    if (lock.bits && x >= 0 && y >= 0 && x < lock.width && y < lock.height)
        value = reinterpret_cast<const DWORD *>(lock.bits + y * lock.pitch)[x];
    UnlockCanvasBits(canvas, 0);
    return value;
}

// An offscreen canvas, transparent black at start (made like templ when given).
class TestCanvas {
public:
    TestCanvas(int width, int height, HPCANVAS templ = 0)
        : m_canvas(CreateCanvas(width, height, templ)), m_width(width)
    {
    }
    ~TestCanvas()
    {
        if (m_canvas)
            DeleteCanvas(m_canvas);
    }
    TestCanvas(const TestCanvas &) = delete;
    TestCanvas &operator=(const TestCanvas &) = delete;

    HPCANVAS Handle() const { return m_canvas; }
    // The pixel as CanvasPixel reads it.
    DWORD At(int x, int y) const { return CanvasPixel(m_canvas, x, y); }
    std::vector<DWORD> Row(int y) const
    {
        std::vector<DWORD> row;
        for (int x = 0; x < m_width; ++x)
            row.push_back(At(x, y));
        return row;
    }

private:
    HPCANVAS m_canvas;
    int m_width;
};
