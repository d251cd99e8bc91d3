/*
 * Turns anchor text such as "TopLeft, BottomRight" into a bit set, writes the set back as text,
 * and works out a frame's rectangle from it. Both setters and both getters share m_anchor, in
 * which 0 means that no anchor is chosen. The text forms go through one name table, while
 * placement narrows the container by the margins and leaves the rest to CFqAnchor. Placement and
 * the text getter use only the low byte of the set.
 */
#include "fq/FqAnchor.h"

#include <wchar.h>

#include "jv/JvString.h"

namespace {

struct AnchorName {
    const wchar_t *text;
    BYTE value;
};

const AnchorName kAnchorNames[] = {
    {L"LEFT", FQANCHOR_LEFT},
    {L"TOP", FQANCHOR_TOP},
    {L"RIGHT", FQANCHOR_RIGHT},
    {L"BOTTOM", FQANCHOR_BOTTOM},
    {L"TOPLEFT", FQANCHOR_TOPLEFT},
    {L"TOPRIGHT", FQANCHOR_TOPRIGHT},
    {L"BOTTOMLEFT", FQANCHOR_BOTTOMLEFT},
    {L"BOTTOMRIGHT", FQANCHOR_BOTTOMRIGHT},
    {L"TOPCENTER", FQANCHOR_TOPCENTER},
    {L"BOTTOMCENTER", FQANCHOR_BOTTOMCENTER},
    {L"LEFTCENTER", FQANCHOR_LEFTCENTER},
    {L"RIGHTCENTER", FQANCHOR_RIGHTCENTER},
    {L"CENTER", FQANCHOR_CENTER},
};

const wchar_t *NameOf(BYTE value)
{
    // Needs an exact match: a combination without an entry of its own gives nullptr, which
    // GetAnchor skips.
    for (const AnchorName &name : kAnchorNames)
        if (name.value == value)
            return name.text;
    return nullptr;
}

bool ValueOf(const CJvStringW &piece, BYTE &value)
{
    for (const AnchorName &name : kAnchorNames) {
        if (piece == name.text) {
            value = name.value;
            return true;
        }
    }
    return false;
}

const int kMaxAnchorNames = 4;

} // namespace

CFqFrameAnchorHelper::CFqFrameAnchorHelper() : m_anchor(0) {}

CFqFrameAnchorHelper &CFqFrameAnchorHelper::operator=(const CFqFrameAnchorHelper &other)
{
    m_anchor = other.m_anchor;
    return *this;
}

// Case and spaces do not matter, and unknown names are skipped without an error: "Top
// Left,foo,RIGHT" becomes "TOPLEFT,FOO,RIGHT", and two of its three pieces are ORed into m_anchor.
// Null or blank text leaves the anchor at 0.
HRESULT CFqFrameAnchorHelper::SetAnchor(LPCWSTR text)
{
    m_anchor = 0;
    CJvStringW normalized(text);
    normalized.MakeUpper();
    normalized.Remove(L' ');
    if (normalized.IsEmpty())
        return S_OK;

    int recognised = 0;
    int start = 0;
    // The test allows start to equal the length, so a trailing comma, as GetAnchor writes it, just
    // yields an empty piece that matches no name. Only recognised names count towards the limit.
    while (start <= normalized.GetLength() && recognised < kMaxAnchorNames) {
        int comma = normalized.Find(L',', start);
        int end = comma < 0 ? normalized.GetLength() : comma;
        BYTE value = 0;
        if (ValueOf(normalized.Mid(start, end - start), value)) {
            m_anchor |= value;
            ++recognised;
        }
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return S_OK;
}

HRESULT CFqFrameAnchorHelper::SetAnchor(DWORD value)
{
    m_anchor = value;
    return S_OK;
}

// The caller owns the returned BSTR and frees it.
HRESULT CFqFrameAnchorHelper::GetAnchor(BSTR *text)
{
    if (!text)
        return E_POINTER;
    CJvStringW result;
    // An unset anchor reads as top left, the same default that GetAnchorResult uses; the DWORD
    // overload still returns 0 for it.
    if (m_anchor == 0) {
        result = L"TOPLEFT,";
    } else {
        static const BYTE kMasks[] = {3, 12, 48, 17, 33};
        const BYTE flags = (BYTE)(m_anchor & 0xFF);
        for (BYTE mask : kMasks) {
            if (const wchar_t *name = NameOf(flags & mask)) {
                result += name;
                result += L',';
            }
        }
    }
    *text = SysAllocStringLen(result.GetString(), result.GetLength());
    return S_OK;
}

HRESULT CFqFrameAnchorHelper::GetAnchor(DWORD *value)
{
    if (!value)
        return E_POINTER;
    *value = m_anchor;
    return S_OK;
}

RECT CFqFrameAnchorHelper::GetAnchorResult(RECT c, RECT m, VCalcSizeSupporter *supporter)
{
    // The margins come off the container first: {0,0,200,100} with margins {10,5,10,5} leaves
    // {10,5,190,95} to anchor in.
    RECT target = {c.left + m.left, c.top + m.top, c.right - m.right, c.bottom - m.bottom};
    CFqAnchor anchor;
    if (m_anchor == 0)
        anchor.AddAnchor(FQANCHOR_TOPLEFT, FQANCHOR_TOPLEFT, target, POINT{0, 0});
    else
        anchor.SetAnchor((BYTE)(m_anchor & 0xFF), target);
    return anchor.GetAnchorResult(supporter, nullptr);
}
