// The markup message box: a standard window with a message text, an optional icon and a row of
// named push buttons in its status bar. It runs modally and reports the pressed button by event; it
// closes on Escape. The system message box derives from it.
//
// The virtual table continues CFqStandardWin's with the operations below, in order.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqEventSink.h"
#include "CFqStandardWin.h"
#include "FqMessageBox.h"
#include "FqRichStatic.h"
#include "FqStatic.h"

enum FQEVT_MSGBOX_ID {
    FQEVT_MSGBOX_BUTTONCLICK = 576, // the button's command bag (or a new one) with "strBtName"
    FQEVT_MSGBOX_LINKCLICK = 577,   // the link bag of a rich static inside the box, unchanged
};

class CFqMessageBox : public CFqStandardWin {
public:
    CFqMessageBox();
    ~CFqMessageBox();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    // A rich static placed in the box (or in a subtree placed in it) reports its link clicks through
    // the box as FQEVT_MSGBOX_LINKCLICK.
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    // Appended slots, in order.
    virtual HRESULT HandlePaintMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute);
    // The result is not written: a plain message box reports through its events.
    virtual HRESULT DoModal(IFqFrame *owner, BOOL center, int *result);
    virtual HRESULT DoModalOnHwnd(HWND owner, BOOL center, int *result);
    virtual HRESULT OnButtonCommand(int eventId, IFqButton *button, IJvData *args);

    // The popup's own modal loop stays reachable beside the overloads above.
    using CFqPopupWin::DoModal;

    HRESULT get_userObject(IUnknown **object);
    HRESULT put_userObject(IUnknown *object);
    HRESULT get_userString(BSTR *value);
    HRESULT put_userString(BSTR value);
    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_textLocation(int *x, int *y);
    HRESULT put_textLocation(int x, int y);
    HRESULT get_iconFile(BSTR *path);
    HRESULT put_iconFile(BSTR path);
    HRESULT get_iconRect(RECT *rect);
    HRESULT put_iconRect(int left, int top, int right, int bottom);
    HRESULT FindButton(BSTR name, IFqButton **button);
    HRESULT AddButton(BSTR name, BSTR text, int left, int top, int right, int bottom);
    HRESULT AddButtonElement(IFqMessageBoxBtElement *element);

    // Borrowed views.
    IFqStatic *TextStatic() const { return m_textStatic; }
    IFqImageStatic *Icon() const { return m_icon; }
    size_t ButtonCount() const { return m_buttons.size(); }
    // The button of the index-th element, null beyond the list.
    IFqButton *ButtonAt(size_t index) const;

protected:
    HRESULT OnListenerEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    // Asks the native window to close as its close button does; the modal loop then ends.
    void PostClose();
    void ListenToLinks(IFqFrame *frame);

    atl::CComPtr<IUnknown> m_userObject;
    atl::CComPtr<IFqImageStatic> m_icon;
    std::vector<atl::CComPtr<IFqMessageBoxBtElement>> m_buttons; // creation order
    CJvStringW m_userString;
    CJvStringW m_text;
    RECT m_iconRect;
    POINT m_textLocation;
    atl::CComPtr<IFqStatic> m_textStatic;
    std::vector<atl::CComPtr<IFqEventSupporter>> m_linkSources; // rich statics heard for their link clicks
    CComSinkPtr<CFqEventSink<CFqMessageBox>> m_listener;
};
