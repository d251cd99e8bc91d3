// One row of the combo box's drop-down list: an optional image, a text and an optional erase button,
// with a normal and a highlight look. The item knows its box, through which it selects itself, deletes
// itself, becomes the hot item and reaches the list (tip, relayout).
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqButton.h"
#include "FqComboBox.h"
#include "FqFontString.h"
#include "jv/JvString.h"

enum FQ_COMBOITEM_STATE {
    FQCOMBOITEM_NORMAL = 0,
    FQCOMBOITEM_HIGHLIGHT = 1,
};

class CFqComboBoxItem : public CFqControl {
public:
    static const DWORD kNormalTextColor = 0xFF000000;
    static const DWORD kHighlightTextColor = 0xFFFFFFFF;

    CFqComboBoxItem();
    ~CFqComboBoxItem();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT SetComboBox(IFqComboBox *box);
    HRESULT get_image(IFqDraw **draw);
    HRESULT put_image(IFqDraw *draw);
    HRESULT get_normalBkg(IFqDraw **draw);
    HRESULT put_normalBkg(IFqDraw *draw);
    HRESULT get_highlightBkg(IFqDraw **draw);
    HRESULT put_highlightBkg(IFqDraw *draw);
    HRESULT GetState(int *state);
    HRESULT SetState(int state);
    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_eraseButton(BOOL *value);
    HRESULT put_eraseButton(BOOL value);
    HRESULT get_eraseButtonConfig(BSTR *name);
    HRESULT put_eraseButtonConfig(BSTR name);
    HRESULT get_eraseButtonTip(BSTR *text);
    HRESULT put_eraseButtonTip(BSTR text);
    HRESULT get_normalTextColor(DWORD *argb);
    HRESULT put_normalTextColor(DWORD argb);
    HRESULT get_highlightTextColor(DWORD *argb);
    HRESULT put_highlightTextColor(DWORD argb);
    HRESULT get_endEllipsis(BOOL *value);
    HRESULT put_endEllipsis(BOOL value);

    // Image, text and erase button placed in the content rectangle; while locked only remembered.
    void LayoutItem();
    RECT ImageRect() const { return m_imageRect; }
    RECT TextRect() const { return m_textRect; }
    BOOL TextCut() const { return m_textCut; }
    IFqButton *EraseButton() const { return m_eraseButton; } // borrowed

private:
    void BuildStateMachine();
    int CurrentState();
    atl::CComPtr<IFqComboBoxList> List();
    void ApplyStateLook(int state);
    void OnMouseEnter();
    void OnPaint(tagBaseArg *record);
    IFqComboBoxItem *Self();

    atl::CComPtr<IFqComboBox> m_box;
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    atl::CComPtr<IFqDraw> m_normalBkg, m_highlightBkg;
    atl::CComPtr<IFqDraw> m_image;
    atl::CComPtr<IFqFontString> m_text;
    atl::CComPtr<IFqButton> m_eraseButton;
    DWORD m_highlightTextColor;
    DWORD m_normalTextColor;
    RECT m_imageRect, m_textRect;
    RECT m_margins; // left, top, right, bottom insets
    BYTE m_eraseButtonOn;
    CJvBSTR m_eraseButtonConfig;
    CJvBSTR m_eraseButtonTip;
    BOOL m_endEllipsis;
    BYTE m_textCut;
    BYTE m_layoutPending;
};
