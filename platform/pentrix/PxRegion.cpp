/*
 * Turns the pixels of a surface that pass the key and alpha tests into a GDI region. Each row is
 * scanned into left and right span edges, rows with equal spans are merged into taller rectangles,
 * and the finished list goes to GDI in a single ExtCreateRegion call.
 */
#include "PxRegion.h"

#include <string.h>

#include <vector>

#include "pentrix/Pentrix.h"

namespace px {

HRGN RegionOfPixels(const PxSurface& src, const RECT& rect, DWORD filter) {
    RECT r;
    if (!Intersect(&r, rect, src.bounds)) return CreateRectRgn(0, 0, 0, 0);
    bool keyed = (filter & PX_FILTER_KEY) != 0;
    bool alpha = (filter & PX_FILTER_ALPHA) != 0;
    DWORD key = filter & PX_FILTER_COLOR;
    auto draws = [&](DWORD p) {
        if (keyed && (p & 0xFFFFFFu) == key) return false;
        if (alpha && (p >> 24) < 128) return false;  // at least half opaque
        return true;
    };

    // Spans per row; a row with the same spans as the row above extends those rectangles downwards.
    std::vector<RECT> rects;
    // Index of the first rectangle of the current band, which is the run of rows sharing the same
    // spans.
    size_t bandStart = 0;
    std::vector<LONG> spans, prevSpans;
    for (int y = r.top; y < r.bottom; y++) {
        const DWORD* row = src.Row(y);
        spans.clear();
        int x = r.left;
        while (x < r.right) {
            while (x < r.right && !draws(row[x])) x++;
            if (x >= r.right) break;
            int x0 = x;
            while (x < r.right && draws(row[x])) x++;
            spans.push_back(x0);
            spans.push_back(x);
        }
        // If rows 3 and 4 both have the span 2 to 5, they give the one rectangle (2, 3, 5, 5). A
        // blank row leaves prevSpans empty, so equal spans below a gap start a new band instead of
        // stretching across it.
        if (!spans.empty() && spans == prevSpans && y > r.top) {
            for (size_t i = bandStart; i < rects.size(); i++) rects[i].bottom = y + 1;
        } else {
            bandStart = rects.size();
            for (size_t i = 0; i < spans.size(); i += 2) rects.push_back(RECT{spans[i], y, spans[i + 1], y + 1});
        }
        prevSpans.swap(spans);
    }
    if (rects.empty()) return CreateRectRgn(0, 0, 0, 0);

    size_t size = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
    std::vector<BYTE> buf(size);
    RGNDATA* data = (RGNDATA*)buf.data();
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = (DWORD)rects.size();
    data->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    RECT bound = rects[0];
    for (const RECT& x : rects) UnionRect(&bound, &bound, &x);
    data->rdh.rcBound = bound;
    memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, (DWORD)size, data);
}

}  // namespace px
