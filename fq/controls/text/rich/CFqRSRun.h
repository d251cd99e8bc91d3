// One run of a rich static's text (plain, or a link under its link text) and the pieces a layout
// placed it in.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "FqFontString.h"

// A substring and the rectangle it occupies, in the layout area's coordinates (right and bottom
// exclusive). The font string that painted it last is kept with the stamp of its drawer, so a repaint
// in the same state reuses its shaped text.
struct CFqRSPiece {
    std::wstring text;
    RECT rect;
    atl::CComPtr<IFqFontString> painter;
    unsigned painterStamp = 0;
};

class CFqRSRun {
public:
    CFqRSRun(const std::wstring &key, const std::wstring &text, IJvData *data) : key(key), text(text), data(data) {}

    // Whether one of the pieces contains the point (area coordinates).
    bool HitTest(POINT point) const
    {
        for (const CFqRSPiece &piece : pieces)
            if (PtInRect(&piece.rect, point))
                return true;
        return false;
    }

    std::wstring key; // empty for plain text; the link text of a link run
    std::wstring text;
    std::vector<CFqRSPiece> pieces;
    atl::CComPtr<IJvData> data; // "strId" of a link made from a character range
};
