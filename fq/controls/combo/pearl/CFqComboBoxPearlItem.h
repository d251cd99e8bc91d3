// One row of the pearl combo box's list: an optional icon, one line of text (a second line above it while
// the item is the box's hot item) and an optional erase button shown while it is highlighted. The
// pointer entering it makes it the box's hot item; a click selects it, a click on the erase button
// removes it through the box (whose listeners may refuse).
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqButton.h"
#include "FqComboBoxPearl.h"
#include "FqFontString.h"

class CFqComboBoxPearlItem : public CFqControl {
public:
    static const DWORD kNormalTextColor = 0xFF000000;
    static const DWORD kHighlightTextColor = 0xFFFFFFFF;

    CFqComboBoxPearlItem();
    ~CFqComboBoxPearlItem();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT put_normalBkg(IFqDraw *draw);
    HRESULT put_highlightBkg(IFqDraw *draw);
    HRESULT put_normalTextColor(DWORD argb);
    HRESULT put_highlightTextColor(DWORD argb);
    HRESULT put_icon(IFqDraw *draw);
    HRESULT get_icon(IFqDraw **draw);
    HRESULT put_text(BSTR text);
    HRESULT get_text(BSTR *text);
    HRESULT put_subText(BSTR text);
    HRESULT put_eraseButtonConfig(BSTR config);
    HRESULT put_eraseButtonTip(BSTR text);
    HRESULT put_highlight(BYTE highlight);
    HRESULT get_highlight(BYTE *highlight);
    HRESULT put_owner(IFqComboBoxPearl *box);

    RECT IconRect() const { return m_iconRect; }
    RECT TextRect() const { return m_textRect; }
    RECT SubTextRect() const { return m_subTextRect; }
    IFqButton *EraseButton() const { return m_eraseButton; } // borrowed

private:
    void Layout();
    bool IsHotItem();
    BYTE State();

    atl::CComPtr<IFqDraw> m_normalBkg, m_highlightBkg;
    DWORD m_normalTextColor, m_highlightTextColor;
    atl::CComPtr<IFqDraw> m_icon;
    RECT m_iconRect, m_textRect, m_subTextRect;
    atl::CComPtr<IFqFontString> m_text, m_subText;
    atl::CComPtr<IFqButton> m_eraseButton;
    const RECT m_margins;
    atl::CComPtr<IFqComboBoxPearl> m_owner;
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    bool m_layoutPending;
};
