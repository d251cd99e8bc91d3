// The second message box: a standard window built in code with an optional icon, a scrolling rich text,
// up to three buttons chosen by the type word (FQMB_*), and an option row (a check box, or a text with
// links) in its status bar. DoModal shows what the settings ask for, sizes the box to its text rows and
// runs the modal loop; a button's click closes the box with that button's result, the close button with
// the result as it stands (FQMBR_CANCEL unless a button of an earlier run set it).
#pragma once

#include <string>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSink.h"
#include "runtime/CComSinkPtr.h"
#include "CFqStandardWin.h"
#include "FqButton.h"
#include "FqCheckButton.h"
#include "FqLayout.h"
#include "FqMessageBox2.h"
#include "FqRichStatic.h"
#include "FqStatic.h"

class CFqMessageBox2 : public CFqStandardWin {
public:
    static const SIZE kBaseSize;
    static const SIZE kMaxSize;

    CFqMessageBox2();
    ~CFqMessageBox2();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    // The base size the box grows from, not a tracking minimum.
    HRESULT put_minSize(int cx, int cy) override;
    HRESULT DoModal(HWND owner, BOOL center);
    // Showing the box hands the focus to its default button.
    HRESULT SetShowState(UINT command) override;

    HRESULT put_warningFile(BSTR path);
    HRESULT put_questionFile(BSTR path);
    HRESULT put_informationFile(BSTR path);
    HRESULT put_errorFile(BSTR path);
    HRESULT put_okString(BSTR text);
    HRESULT put_cancelString(BSTR text);
    HRESULT put_retryString(BSTR text);
    HRESULT put_yesString(BSTR text);
    HRESULT put_noString(BSTR text);
    HRESULT put_abortString(BSTR text);
    HRESULT put_ignoreString(BSTR text);
    HRESULT put_continueString(BSTR text);
    HRESULT put_helpString(BSTR text);
    HRESULT put_maxSize(int cx, int cy);
    HRESULT put_type(DWORD type);
    HRESULT put_caption(BSTR text);
    HRESULT put_text(BSTR text);
    HRESULT put_checkText(BSTR text);
    HRESULT put_linkText(BSTR text);
    HRESULT get_returnValue(int *value);
    HRESULT get_checkState(int *value);

    // The parts, for the tests (borrowed; null before attachment).
    IFqImageStatic *Icon() const { return m_icon; }
    IFqScrollView *TextView() const { return m_view; }
    IFqRichStaticEx *MessageText() const { return m_message; }
    IFqButton *Button(int index) const { return index >= 0 && index < 3 ? m_buttons[index].p : nullptr; }
    IFqCheckButton *CheckBox() const { return m_check; }
    IFqRichStaticEx *LinkText() const { return m_link; }

private:
    enum Text {
        kWarningFile, kQuestionFile, kInformationFile, kErrorFile,
        kOk, kCancel, kRetry, kYes, kNo, kAbort, kIgnore, kContinue, kHelp,
        kCaption, kMessage, kCheck, kLink, kTextCount
    };
    HRESULT PutText(Text which, BSTR text);
    void ShowButton(IFqButton *button, Text text, int value);
    HRESULT OnChildEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    template <class I> atl::CComPtr<I> MakeChild(REFIID key, IFqFrame *parent, IJvData *place);

    std::wstring m_texts[kTextCount];
    SIZE m_baseSize, m_maxSize;
    DWORD m_type;
    int m_returnValue;
    BOOL m_checkState;
    atl::CComPtr<IFqImageStatic> m_icon;
    atl::CComPtr<IFqScrollView> m_view;
    atl::CComPtr<IFqRichStaticEx> m_message;
    atl::CComPtr<IFqButton> m_buttons[3];
    atl::CComPtr<IFqCheckButton> m_check;
    atl::CComPtr<IFqRichStaticEx> m_link;
    atl::CComPtr<IFqButton> m_focusOnShow; // the default button, until the box shows
    CComSinkPtr<CFqEventSink<CFqMessageBox2>> m_listener;
};
