// The combo edit: an edit-in-place control. In display mode (1) it shows its text, or its default text
// while the text is empty, on a button that fills it; a click on the button enters editing mode (0),
// where the native edit window takes the button's place, focused with all its text selected; the focus
// leaving the window or Enter returns to display mode. Every mode change fires
// FQEVT_COMBOEDIT_MODECHANGE. Its width follows the text within optional bounds.
#pragma once

#include <string>

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "CFqInPlaceEditWnd.h"
#include "FqButton.h"
#include "FqComboEdit.h"

enum FQ_COMBOEDIT_MODE {
    FQCOMBOEDIT_EDITING = 0,
    FQCOMBOEDIT_DISPLAY = 1,
};

class CFqComboEdit : public CFqControl {
public:
    // The measured size while editing an empty text; the button's extra width in display mode; the
    // extra width while editing: the text's length plus kEditingSlack, at most kEditingSlackMax.
    static constexpr int kEmptyEditingWidth = 25, kEmptyEditingHeight = 20;
    static constexpr int kDisplaySlack = 2, kEditingSlack = 5, kEditingSlackMax = 15;
    static constexpr int kNoBound = -1;

    CFqComboEdit();
    ~CFqComboEdit();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // IFqComboEdit.
    HRESULT get_border(RECT *border);
    HRESULT put_border(RECT border);
    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_defaultText(BSTR *value);
    HRESULT put_defaultText(BSTR value);
    HRESULT get_limitType(int *value);
    HRESULT put_limitType(int value);
    HRESULT get_limitLength(int *) { return E_NOTIMPL; }
    HRESULT put_limitLength(int value);
    HRESULT get_mode(int *value);
    HRESULT put_mode(int value);
    HRESULT get_editBkg(IFqDraw **draw);
    HRESULT put_editBkg(IFqDraw *draw);
    HRESULT get_buttonConfig(BSTR *value);
    HRESULT put_buttonConfig(BSTR value);
    HRESULT get_textColor(DWORD *) { return E_NOTIMPL; }
    HRESULT put_textColor(DWORD argb);
    HRESULT OnEditUpdate();
    HRESULT OnEditChange() { return S_OK; }
    HRESULT OnEditKillFocus();
    HRESULT OnEditKeyDown(UINT key, UINT flags);
    HRESULT GetEditHwnd(HWND *hwnd);
    HRESULT SetButtonValue(IJvData *values);
    HRESULT get_maxWidth(int *value);
    HRESULT put_maxWidth(int value);
    HRESULT get_minWidth(int *value);
    HRESULT put_minWidth(int value);

private:
    std::wstring NativeText() const;
    // The button shows the text, or the default text for none, and uses it as its tool tip.
    void ShowOnButton(const std::wstring &text, bool tip);
    void GiveButtonFont();
    void EnsureNativeParent();
    // The control's window rectangle less the border.
    void PlaceNativeWindow();
    // Shown while editing and the control is visible and enabled.
    void SyncNativeWindow();
    void FitWidth(SIZE *size) const;

    CFqInPlaceEditWnd m_native;
    HWND m_nativeParent;
    atl::CComPtr<IFqButton> m_button;
    std::wstring m_defaultText;
    CJvBSTR m_buttonConfig;
    atl::CComPtr<IFqDraw> m_editBkg;
    RECT m_border;
    int m_mode;
    int m_maxWidth;
    int m_minWidth;
    int m_limitType;
};
