// Anchors: an element's rectangle placed relative to a reference rectangle (normally its parent's
// client area less its margin). Exported for host code.
//
// Flags (one byte): LEFT 1, TOP 2, RIGHT 4, BOTTOM 8, horizontal centre 16, vertical centre 32. The
// thirteen anchor names are LEFT 1, TOP 2, RIGHT 4, BOTTOM 8, TOPLEFT 3, TOPRIGHT 6, BOTTOMLEFT 9,
// BOTTOMRIGHT 12, TOPCENTER 18, BOTTOMCENTER 24, LEFTCENTER 33, RIGHTCENTER 36 and CENTER 48; the same
// values name positions on a rectangle in CFqAnchor::AddAnchor.
// Coordinates are signed 32-bit; FQ_ANCHOR_UNSET marks a slot or an edge that is not known; halving
// truncates toward zero.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "fq/FqApi.h"

#define FQ_ANCHOR_UNSET ((LONG)0x80000000)

enum FQ_ANCHOR_FLAG : BYTE {
    FQANCHOR_LEFT = 1,
    FQANCHOR_TOP = 2,
    FQANCHOR_RIGHT = 4,
    FQANCHOR_BOTTOM = 8,
    FQANCHOR_HCENTER = 16,
    FQANCHOR_VCENTER = 32,
    FQANCHOR_TOPLEFT = 3,
    FQANCHOR_TOPRIGHT = 6,
    FQANCHOR_BOTTOMLEFT = 9,
    FQANCHOR_BOTTOMRIGHT = 12,
    FQANCHOR_TOPCENTER = 18,
    FQANCHOR_BOTTOMCENTER = 24,
    FQANCHOR_LEFTCENTER = 33,
    FQANCHOR_RIGHTCENTER = 36,
    FQANCHOR_CENTER = 48,
};

// The element's own size for width and height hints (-1: unconstrained).
class VCalcSizeSupporter {
public:
    virtual SIZE CalcSize(int widthHint, int heightHint) = 0;

protected:
    ~VCalcSizeSupporter() {}
};

// A supporter that answers one size fixed beforehand, whatever the hints.
class CFqFixedSize : public VCalcSizeSupporter {
public:
    explicit CFqFixedSize(SIZE size) : m_size(size) {}
    SIZE CalcSize(int, int) override { return m_size; }

private:
    SIZE m_size;
};

// Six slots: left, top, right, bottom, horizontal centre (an x), vertical centre (a y).
struct CRectEx {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
    LONG hcenter;
    LONG vcenter;
};

// A calculator over six edge slots. A slot, once set, is never overwritten by the setting operations:
// the first value wins.
class FQ_API CFqAnchor {
public:
    CFqAnchor();
    CFqAnchor &operator=(const CFqAnchor &other);

    // Fixes the flagged edges and centres of the rectangle.
    void SetAnchor(BYTE flags, RECT rect);
    // Puts the element's own position at the reference position of the rectangle plus the offset.
    void AddAnchor(BYTE ownPosition, BYTE refPosition, RECT rect, POINT offset);
    // Completes the slots with the supporter's size and returns left, top, right, bottom; the completed
    // values stay in the slots, so a second call does not ask the supporter. The SIZE is not used.
    RECT GetAnchorResult(VCalcSizeSupporter *supporter, SIZE *sizeHint);

    const CRectEx &GetSlots() const { return m_slots; }

protected:
    RECT RectExToRect(CRectEx &slots, VCalcSizeSupporter *supporter, SIZE *sizeHint);

private:
    void CompleteFromCentres();

    CRectEx m_slots;
};

// A frame's anchor flags: parsing and formatting the "anchor" attribute, and the anchored rectangle.
class FQ_API CFqFrameAnchorHelper {
public:
    CFqFrameAnchorHelper();
    CFqFrameAnchorHelper &operator=(const CFqFrameAnchorHelper &other);

    // Anchor names separated by commas, without regard to case and blanks; unknown names are skipped,
    // and at most four names are taken. S_OK.
    HRESULT SetAnchor(LPCWSTR text);
    HRESULT SetAnchor(DWORD value);
    // The text form as a new BSTR (the caller frees it); S_OK.
    HRESULT GetAnchor(BSTR *text);
    HRESULT GetAnchor(DWORD *value);

    // The rectangle of an element anchored inside the container less the margin (each margin edge is
    // a distance inward).
    RECT GetAnchorResult(RECT container, RECT margin, VCalcSizeSupporter *supporter);

private:
    DWORD m_anchor;
};
