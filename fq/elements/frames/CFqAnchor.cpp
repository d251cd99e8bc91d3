/*
 * Works out a rectangle from anchors that pin its edges or centre lines to points of other
 * rectangles. SetAnchor and AddAnchor fill six slots (four edges, two centres), where the first
 * value given to a slot stays. GetAnchorResult then measures the content and derives the edges
 * still open. Those derived edges are written back into the slots, so all anchors must be added
 * before the first result is asked for.
 */
#include "fq/FqAnchor.h"

namespace {

// Marks an empty slot or coordinate, so a real coordinate of this value would be taken as missing.
const LONG kUnset = FQ_ANCHOR_UNSET;

// Sums are taken in 64 bits, so that edges far apart do not overflow before the halving.
LONG Half(long long value) { return (LONG)(value / 2); }

void SetIfUnset(LONG &slot, LONG value)
{
    if (slot == kUnset && value != kUnset)
        slot = value;
}

// A point on a rectangle named by one of the thirteen anchor values; a coordinate may stay unset.
POINT PositionOf(BYTE position, const RECT &r)
{
    // Halving the span rounds toward the left or top edge, unlike Half, which rounds the sum
    // toward zero: a span from -3 to 0 gives -2 here and -1 in SetAnchor.
    const LONG hm = (LONG)(r.left + ((long long)r.right - r.left) / 2);
    const LONG vm = (LONG)(r.top + ((long long)r.bottom - r.top) / 2);
    switch (position) {
    case FQANCHOR_LEFT: return {r.left, kUnset};
    case FQANCHOR_TOP: return {kUnset, r.top};
    case FQANCHOR_TOPLEFT: return {r.left, r.top};
    case FQANCHOR_RIGHT: return {r.right, kUnset};
    case FQANCHOR_TOPRIGHT: return {r.right, r.top};
    case FQANCHOR_BOTTOM: return {kUnset, r.bottom};
    case FQANCHOR_BOTTOMLEFT: return {r.left, r.bottom};
    case FQANCHOR_BOTTOMRIGHT: return {r.right, r.bottom};
    case FQANCHOR_TOPCENTER: return {hm, r.top};
    case FQANCHOR_BOTTOMCENTER: return {hm, r.bottom};
    case FQANCHOR_LEFTCENTER: return {r.left, vm};
    case FQANCHOR_RIGHTCENTER: return {r.right, vm};
    case FQANCHOR_CENTER: return {hm, vm};
    default: return {kUnset, kUnset};
    }
}

} // namespace

CFqAnchor::CFqAnchor() { m_slots = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset}; }

CFqAnchor &CFqAnchor::operator=(const CFqAnchor &other)
{
    m_slots = other.m_slots;
    return *this;
}

// An edge and the centre fix the opposite edge by mirroring: right 100 and hcenter 60 give left
// 20. The span then comes from the anchors and not from the measured size. With both edges set,
// the centre has no effect.
void CFqAnchor::CompleteFromCentres()
{
    CRectEx &s = m_slots;
    if (s.left == kUnset && s.right != kUnset && s.hcenter != kUnset)
        s.left = (LONG)(2LL * s.hcenter - s.right);
    if (s.left != kUnset && s.right == kUnset && s.hcenter != kUnset)
        s.right = (LONG)(2LL * s.hcenter - s.left);
    if (s.top == kUnset && s.bottom != kUnset && s.vcenter != kUnset)
        s.top = (LONG)(2LL * s.vcenter - s.bottom);
    if (s.top != kUnset && s.bottom == kUnset && s.vcenter != kUnset)
        s.bottom = (LONG)(2LL * s.vcenter - s.top);
}

// Takes flags as independent bits, each copying the matching line of the rectangle, whereas
// AddAnchor takes one whole position value.
void CFqAnchor::SetAnchor(BYTE flags, RECT r)
{
    if (flags & FQANCHOR_LEFT)
        SetIfUnset(m_slots.left, r.left);
    if (flags & FQANCHOR_TOP)
        SetIfUnset(m_slots.top, r.top);
    if (flags & FQANCHOR_RIGHT)
        SetIfUnset(m_slots.right, r.right);
    if (flags & FQANCHOR_BOTTOM)
        SetIfUnset(m_slots.bottom, r.bottom);
    if (flags & FQANCHOR_VCENTER)
        SetIfUnset(m_slots.vcenter, Half((long long)r.top + r.bottom));
    if (flags & FQANCHOR_HCENTER)
        SetIfUnset(m_slots.hcenter, Half((long long)r.left + r.right));
    CompleteFromCentres();
}

// The reference position picks the point on the rectangle, and the own position picks the slots it
// goes into. With own LEFT, reference RIGHT, a right edge of 100 and an offset of 5, left becomes
// 105. A reference without the needed axis, such as TOP for own LEFT, sets nothing.
void CFqAnchor::AddAnchor(BYTE ownPosition, BYTE refPosition, RECT rect, POINT offset)
{
    POINT p = PositionOf(refPosition, rect);
    // An unset coordinate must skip the offset, or the sum would pass for a real position.
    if (p.x != kUnset)
        p.x = (LONG)((long long)p.x + offset.x);
    if (p.y != kUnset)
        p.y = (LONG)((long long)p.y + offset.y);

    CRectEx &s = m_slots;
    switch (ownPosition) {
    case FQANCHOR_LEFT: SetIfUnset(s.left, p.x); break;
    case FQANCHOR_TOP: SetIfUnset(s.top, p.y); break;
    case FQANCHOR_RIGHT: SetIfUnset(s.right, p.x); break;
    case FQANCHOR_BOTTOM: SetIfUnset(s.bottom, p.y); break;
    case FQANCHOR_TOPRIGHT: SetIfUnset(s.right, p.x); SetIfUnset(s.top, p.y); break;
    case FQANCHOR_BOTTOMLEFT: SetIfUnset(s.left, p.x); SetIfUnset(s.bottom, p.y); break;
    case FQANCHOR_BOTTOMRIGHT: SetIfUnset(s.right, p.x); SetIfUnset(s.bottom, p.y); break;
    case FQANCHOR_TOPCENTER: SetIfUnset(s.hcenter, p.x); SetIfUnset(s.top, p.y); break;
    case FQANCHOR_BOTTOMCENTER: SetIfUnset(s.hcenter, p.x); SetIfUnset(s.bottom, p.y); break;
    case FQANCHOR_LEFTCENTER: SetIfUnset(s.left, p.x); SetIfUnset(s.vcenter, p.y); break;
    case FQANCHOR_RIGHTCENTER: SetIfUnset(s.right, p.x); SetIfUnset(s.vcenter, p.y); break;
    case FQANCHOR_CENTER: SetIfUnset(s.hcenter, p.x); SetIfUnset(s.vcenter, p.y); break;
    default: SetIfUnset(s.left, p.x); SetIfUnset(s.top, p.y); break; // TOPLEFT and the rest
    }
    CompleteFromCentres();
}

RECT CFqAnchor::RectExToRect(CRectEx &s, VCalcSizeSupporter *supporter, SIZE *sizeHint)
{
    // Fully pinned, so the supporter is not asked to measure.
    if (s.left != kUnset && s.top != kUnset && s.right != kUnset && s.bottom != kUnset)
        return {s.left, s.top, s.right, s.bottom};

    // -1 stands for an extent not known yet. An axis pinned on both sides passes its real extent,
    // so that content can measure its height for a given width.
    int widthHint = -1;
    int heightHint = -1;
    if (s.left != kUnset && s.right != kUnset)
        widthHint = (int)(s.right - s.left);
    else if (sizeHint)
        widthHint = sizeHint->cx;
    if (s.top != kUnset && s.bottom != kUnset)
        heightHint = (int)(s.bottom - s.top);
    else if (sizeHint)
        heightHint = sizeHint->cy;

    // Without a supporter the size stays zero, and an open edge falls onto the known edge or
    // centre.
    SIZE size = {0, 0};
    if (supporter)
        size = supporter->CalcSize(widthHint, heightHint);
    const LONG w = size.cx;
    const LONG h = size.cy;

    // Edges come before centres, so a known edge plus the size decides the other one and the
    // centre is used only when both are open.
    if (s.left == kUnset && s.right != kUnset)
        s.left = s.right - w;
    if (s.right == kUnset && s.left != kUnset)
        s.right = s.left + w;
    if (s.left == kUnset && s.hcenter != kUnset)
        s.left = s.hcenter - w / 2;
    // Repeats the left edge's formula and adds the full width, so an odd width loses nothing:
    // hcenter 50 and width 15 give 43 and 58.
    if (s.right == kUnset && s.hcenter != kUnset)
        s.right = s.hcenter - w / 2 + w;

    // The vertical axis follows the same order, with top and bottom in place of left and right.
    if (s.top == kUnset && s.bottom != kUnset)
        s.top = s.bottom - h;
    if (s.bottom == kUnset && s.top != kUnset)
        s.bottom = s.top + h;
    if (s.top == kUnset && s.vcenter != kUnset)
        s.top = s.vcenter - h / 2;
    if (s.bottom == kUnset && s.vcenter != kUnset)
        s.bottom = s.vcenter - h / 2 + h;

    // An axis that got no anchor still holds the unset value in both edges.
    return {s.left, s.top, s.right, s.bottom};
}

RECT CFqAnchor::GetAnchorResult(VCalcSizeSupporter *supporter, SIZE *)
{
    // The caller's size hint is not passed on, so the supporter sees -1 for each axis that is not
    // pinned on both sides.
    return RectExToRect(m_slots, supporter, nullptr);
}
