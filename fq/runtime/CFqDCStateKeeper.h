#pragma once

#include <windows.h>

// What a frame's paint may change in a device context, put back afterwards as SaveDC and RestoreDC
// would, without them: RestoreDC selects every object again (a font costs about as much as a small
// frame's whole drawing), where most of this state is read without a call into the system and only
// what changed is set again. Not kept: the selected font (text draws of one paint pass share their
// fonts, and each selects the one it needs), text justification and the meta region (never changed by
// a paint here). Clips to rect (logical coordinates) for its scope, as CFqDCClipGuard does.
class CFqDCStateKeeper {
public:
    CFqDCStateKeeper(HDC hdc, const RECT &rect);
    ~CFqDCStateKeeper();

    CFqDCStateKeeper(const CFqDCStateKeeper &) = delete;
    CFqDCStateKeeper &operator=(const CFqDCStateKeeper &) = delete;

private:
    HDC m_hdc;
    HRGN m_clip; // the clip region before; null when there was none
    COLORREF m_textColor, m_bkColor;
    int m_bkMode, m_rop2, m_stretchMode, m_polyFillMode, m_mapMode, m_graphicsMode, m_arcDirection, m_charExtra;
    UINT m_textAlign;
    DWORD m_layout;
    POINT m_viewportOrg, m_windowOrg, m_brushOrg, m_position;
    SIZE m_viewportExt, m_windowExt;
    XFORM m_transform;
    HGDIOBJ m_brush, m_pen, m_bitmap;
};

namespace Util {
namespace Fq {

// The device context of the running paint pass, whose text draws leave their font selected for the
// next one (the pass puts the DC's own font back at its end); null outside a pass.
HDC GetSharedFontDC();
void SetSharedFontDC(HDC hdc);

} // namespace Fq
} // namespace Util
