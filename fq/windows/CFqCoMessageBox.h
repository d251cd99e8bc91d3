// The COM class of CFqMessageBox. IFqMessageBoxImpl forwards the box's own slots to any implementation
// derived from CFqMessageBox.
#pragma once

#include "CFqCoStandardWin.h"
#include "CFqMessageBox.h"

template <class T, class Itf, const IID *piid>
class IFqMessageBoxImpl : public IFqStandardWinImpl<T, Itf, piid> {
public:
    STDMETHOD(get_userObject)(IUnknown **v) override { return M().get_userObject(v); }
    STDMETHOD(put_userObject)(IUnknown *v) override { return M().put_userObject(v); }
    STDMETHOD(get_userString)(BSTR *v) override { return M().get_userString(v); }
    STDMETHOD(put_userString)(BSTR v) override { return M().put_userString(v); }
    STDMETHOD(get_text)(BSTR *v) override { return M().get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return M().put_text(v); }
    STDMETHOD(get_textLocation)(int *x, int *y) override { return M().get_textLocation(x, y); }
    STDMETHOD(put_textLocation)(int x, int y) override { return M().put_textLocation(x, y); }
    STDMETHOD(get_iconFile)(BSTR *v) override { return M().get_iconFile(v); }
    STDMETHOD(put_iconFile)(BSTR v) override { return M().put_iconFile(v); }
    STDMETHOD(get_iconRect)(RECT *r) override { return M().get_iconRect(r); }
    STDMETHOD(put_iconRect)(int l, int t, int r, int b) override { return M().put_iconRect(l, t, r, b); }
    STDMETHOD(FindButton)(BSTR name, IFqButton **button) override { return M().FindButton(name, button); }
    STDMETHOD(AddButton)(BSTR name, BSTR text, int l, int t, int r, int b) override
    {
        return M().AddButton(name, text, l, t, r, b);
    }
    STDMETHOD(AddButtonElement)(IFqMessageBoxBtElement *e) override { return M().AddButtonElement(e); }
    STDMETHOD(DoModal)(IFqFrame *owner, BOOL center, int *result) override
    {
        return M().DoModal(owner, center, result);
    }
    STDMETHOD(DoModalOnHwnd)(HWND owner, BOOL center, int *result) override
    {
        return M().DoModalOnHwnd(owner, center, result);
    }
    // The popup's modal loop, hidden by the overload above otherwise.
    using IFqStandardWinImpl<T, Itf, piid>::DoModal;

private:
    decltype(auto) M() { return static_cast<T *>(this)->GetImpl(); }
};

class CFqCoMessageBox : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoMessageBox>,
                        public CFqScriptableT<IFqMessageBoxImpl<CFqCoMessageBox, IFqMessageBox, &IID_IFqMessageBox>>,
                        public IFqMsgHookSupporterImpl<CFqCoMessageBox>,
                        public IFqFrameMsgHandlerImpl<CFqCoMessageBox>,
                        public IFqCalcSizeSupporterImpl<CFqCoMessageBox>,
                        public IFqEventSupporterImpl<CFqCoMessageBox>,
                        public IFqWinDropTargetImpl<CFqCoMessageBox>,
                        public IFqWinFocusImpl<CFqCoMessageBox>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoMessageBox> {
public:
    BEGIN_COM_MAP(CFqCoMessageBox)
        COM_INTERFACE_ENTRY(IFqMessageBox)
        COM_INTERFACE_ENTRY2(IFqStandardWin, IFqMessageBox)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqMessageBox)
        FQ_WIN_COM_ENTRIES(CFqCoMessageBox, IFqMessageBox)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMessageBox, CFqMessageBox, IFqMessageBox)
};
