// The rich static: a read-only text in which chosen substrings are links. The text flows into lines of
// one height (CFqRSLayout); each link is drawn with its own colour and font while normal, while the
// pointer is over it and while the left button is held on it (a pressed link may sink one pixel right
// and down). Releasing the left button over the link it was pressed on fires
// FQEVT_RICHSTATIC_LINKCLICK with the link's text ("strText") and, for a link made from a character
// range, its id ("strId"). Links come from link items attached in markup or from the COM interface.
//
// The layout runs only when the text, a link, a font or a layout setting changed, or when the width (or,
// for a frame that is not auto-height, the height) it is laid out in changed; a repaint and a measure
// at an unchanged size reuse the last layout.
#pragma once

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "CFqRichStaticBase.h"
#include "FqRichStatic.h"
#include "CFqRSLayout.h"

class CFqRichStatic : public CFqRichStaticBase {
public:
    // What its getters answer for a null out pointer (get_text and get_noReturn answer their own).
    static const HRESULT kNullOutAnswer = E_INVALIDARG;

    static const UINT kDrawFormat = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

    CFqRichStatic();
    ~CFqRichStatic();

    HRESULT Init() override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT put_size(SIZE size) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // IFqRichStatic.
    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT put_textColor(DWORD argb);
    HRESULT put_textFont(IFqFont *font);
    HRESULT AddLinkItem(IFqRSLinkItem *item);
    HRESULT get_endEllipsis(BOOL *value);
    HRESULT put_endEllipsis(BOOL value);
    HRESULT get_handCursor(BOOL *value);
    HRESULT put_handCursor(BOOL value);
    HRESULT get_singleLine(BOOL *value);
    HRESULT put_singleLine(BOOL value);
    HRESULT get_lineHeight(int *value);
    HRESULT put_lineHeight(int value);
    HRESULT put_lineLimit(UINT value);
    HRESULT get_noReturn(BOOL *value);
    HRESULT put_noReturn(BOOL value);
    HRESULT SetLineLimit(UINT value);
    HRESULT AddLinkRange(int first, int last, BOOL sink, BSTR id);
    HRESULT AddLinkText(BSTR text, BOOL sink);
    HRESULT SetLinkColor(BSTR linkText, DWORD argb, int state);
    HRESULT SetLinkFont(BSTR linkText, IFqFont *font, int state);

    // For tests: the layout (its runs, pieces and layout count).
    const CFqRSLayout &Layout() const { return m_layout; }

protected:
    void ParseOwnAttributes(IJvData *node) override;

private:
    // Lays out when something changed, then paints into the canvas when one is given. False when the
    // area has no positive width or height (nothing laid out or painted).
    bool LayoutAndDraw(UINT_PTR canvas);
    void GatherUnplacedText(int width);
    void NormalizeLineBreaks(std::wstring &text) const;
    void GrowLineHeight(IFqFont *font);
    // The link run under a screen point, or null.
    CFqRSRun *HitLink(int screenX, int screenY);
    // Whether the run is still one of the layout's (a layout may drop empty runs).
    bool HasRun(const CFqRSRun *run) const;
    void MarkDirty() { m_dirty = TRUE; }
    void SetHandCursor();
    // Link items attached before they read their own markup are taken in once they have.
    void TakePendingLinkItems();

    CFqRSLayout m_layout;
    CFqRSRun *m_hovered; // borrowed from the layout
    CFqRSRun *m_pressed; // borrowed from the layout
    UINT m_format;
    BOOL m_singleLine;
    BOOL m_endEllipsis;
    RECT m_laidOut;
    BOOL m_dirty;
    BOOL m_handCursor;
    BOOL m_noReturn;
    UINT m_lineLimit;
    atl::CComPtr<IFqFont> m_textFont;
    RECT m_requested;
    DWORD m_textColor;
    // The width and height the last layout was made for.
    SIZE m_laidOutFor;
    std::vector<atl::CComPtr<IFqRSLinkItem>> m_pendingLinks;
};
