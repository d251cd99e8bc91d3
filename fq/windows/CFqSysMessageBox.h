// The system message box: a message box that behaves like the Windows MessageBox. Given a text, a
// caption and an MB_* type word it builds its buttons (captions from the "platform" string bundle),
// its icon and its size, runs modally centred on its owner and answers the dialog result of the
// pressed button (IDCANCEL when it was closed another way).
#pragma once

#include <map>
#include <string>

#include "CFqMessageBox.h"

class CFqSysMessageBox : public CFqMessageBox {
public:
    CFqSysMessageBox();
    ~CFqSysMessageBox();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    // Always centred on the owner, whatever center says; the result is the dialog result.
    HRESULT DoModal(IFqFrame *owner, BOOL center, int *result) override;
    HRESULT DoModalOnHwnd(HWND owner, BOOL center, int *result) override;
    HRESULT OnButtonCommand(int eventId, IFqButton *button, IJvData *args) override;

    // The interface's modal calls, which take no centring flag.
    HRESULT DoModal(IFqFrame *owner, int *result) { return DoModal(owner, TRUE, result); }
    HRESULT DoModalOnHwnd(HWND owner, int *result) { return DoModalOnHwnd(owner, TRUE, result); }
    using CFqPopupWin::DoModal;

    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_caption(BSTR *value);
    HRESULT put_caption(BSTR value);
    HRESULT get_type(UINT *value);
    // Stores the type and adds its row of buttons (every call adds one).
    HRESULT put_type(UINT value);
    HRESULT get_textWidth(int *value);
    HRESULT put_textWidth(int value);
    // Button ids 101 yes, 102 no, 103 cancel, 104 retry, 105 ok, 106 continue, 107 abort, 108 ignore.
    HRESULT SetButtonText(int id, BSTR text);
    HRESULT SetButtonWidth(int id, int width);
    // The icon file for an MB_ICON* value (16, 32, 48, 64); empty when none is set.
    HRESULT get_iconFileOf(UINT icon, BSTR *path);
    HRESULT put_iconFileOf(UINT icon, BSTR path);
#define FQ_SYS_ICON_FILE(name, icon)                                                                         \
    HRESULT get_##name(BSTR *path) { return get_iconFileOf(icon, path); }                                    \
    HRESULT put_##name(BSTR path) { return put_iconFileOf(icon, path); }
    FQ_SYS_ICON_FILE(warningFile, MB_ICONEXCLAMATION)
    FQ_SYS_ICON_FILE(stopFile, MB_ICONHAND)
    FQ_SYS_ICON_FILE(questionFile, MB_ICONQUESTION)
    FQ_SYS_ICON_FILE(inforFile, MB_ICONASTERISK)
#undef FQ_SYS_ICON_FILE

    // The caption key of a button name ("" for an unknown name).
    static LPCWSTR CaptionKeyOf(LPCWSTR name);
    // The caption of a button name from the platform string bundle ("" when it has none).
    static CJvStringW GetButtonText(LPCWSTR name);
    // The i-th button place from the right, in the current frame size.
    RECT GetButtonRect(int i);
    // Size from the text and the type; postponed while the window is locked.
    void FitToContent();
    int Result() const { return m_result; }

private:
    // The button of a button id (101-108), null for an unknown id or a button the box lacks.
    atl::CComPtr<IFqButton> ButtonById(int id);
    void BuildButtons();
    void ApplyDefaultButton();
    void ShowIcon();
    void Prepare();
    bool HasIconType() const;
    // An icon type whose icon has a file: only then the text makes room for it.
    bool ShowsIcon() const;

    CJvStringW m_sysText;
    CJvStringW m_caption;
    UINT m_type;
    std::map<UINT, CJvStringW> m_iconFiles;
    std::map<std::wstring, int> m_results;
    std::map<int, std::wstring> m_buttonNames;
    int m_defaultButton;
    int m_textWidth;
    bool m_fitPending;
    int m_result;
};
