// The COM side of the text box. IFqEditImpl forwards the element chain and IFqEdit of an interface
// derived from IFqEdit to a CFqEdit (or a class derived from it): the edit's coclass and the spin
// control's are built from it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqEdit.h"

template <class T, class Itf, const IID *piid>
class IFqEditImpl : public IFqControlImpl<T, Itf, piid> {
public:
    STDMETHOD(get_hwnd)(HWND *value) override { return Edit().get_hwnd(value); }
    STDMETHOD(ClearText)() override { return Edit().ClearText(); }
    STDMETHOD(SetParentWindow)(HWND parent) override { return Edit().SetParentWindow(parent); }
    STDMETHOD(SetFont)(IFqFont *font) override { return Edit().SetFont(font); }
    STDMETHOD(SetSel)(int start, int end) override { return Edit().SetSel(start, end); }
    STDMETHOD(GetSel)(int *start, int *end) override { return Edit().GetSel(start, end); }
    STDMETHOD(ReplaceSel)(BSTR text, BOOL canUndo) override { return Edit().ReplaceSel(text, canUndo); }
    STDMETHOD(ModifyStyle)(DWORD remove, DWORD add, UINT flags) override { return Edit().ModifyStyle(remove, add, flags); }
    STDMETHOD(get_text)(BSTR *value) override { return Edit().get_text(value); }
    STDMETHOD(put_text)(BSTR value) override { return Edit().put_text(value); }
    STDMETHOD(put_defaultText)(BSTR value) override { return Edit().put_defaultText(value); }
    STDMETHOD(get_defaultText)(BSTR *value) override { return Edit().get_defaultText(value); }
    STDMETHOD(put_multiLine)(BOOL value) override { return Edit().put_multiLine(value); }
    STDMETHOD(get_multiLine)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_readOnly)(BOOL value) override { return Edit().put_readOnly(value); }
    STDMETHOD(get_readOnly)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_number)(BOOL value) override { return Edit().put_number(value); }
    STDMETHOD(get_number)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_vertScroll)(BOOL value) override { return Edit().put_vertScroll(value); }
    STDMETHOD(get_vertScroll)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_staticBkColor)(DWORD argb) override { return Edit().put_staticBkColor(argb); }
    STDMETHOD(get_staticBkColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_staticTextColor)(DWORD argb) override { return Edit().put_staticTextColor(argb); }
    STDMETHOD(get_staticTextColor)(DWORD *argb) override { return Edit().get_staticTextColor(argb); }
    STDMETHOD(put_editBkColor)(DWORD argb) override { return Edit().put_editBkColor(argb); }
    STDMETHOD(get_editBkColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_editTextColor)(DWORD argb) override { return Edit().put_editTextColor(argb); }
    STDMETHOD(get_editTextColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_leftMargin)(int value) override { return Edit().put_leftMargin(value); }
    STDMETHOD(put_rightMargin)(int value) override { return Edit().put_rightMargin(value); }
    STDMETHOD(put_editMargin)(int left, int top, int right, int bottom) override { return Edit().put_editMargin(left, top, right, bottom); }
    STDMETHOD(get_editMargin)(RECT *margin) override { return Edit().get_editMargin(margin); }
    STDMETHOD(put_forwardInput)(BOOL value) override { return Edit().put_forwardInput(value); }
    STDMETHOD(get_forwardInput)(BOOL *value) override { return Edit().get_forwardInput(value); }
    STDMETHOD(put_limitType)(BSTR value) override { return Edit().put_limitType(value); }
    STDMETHOD(put_limitLength)(int value) override { return Edit().put_limitLength(value); }
    STDMETHOD(AddStyle)(DWORD style) override { return Edit().AddStyle(style); }
    STDMETHOD(get_style)(DWORD *value) override { return Edit().get_style(value); }
    STDMETHOD(put_font)(IFqFont *value) override { return Edit().put_font(value); }
    STDMETHOD(get_font)(IFqFont **) override { return E_NOTIMPL; }

protected:
    CFqEdit &Edit() { return static_cast<T *>(this)->GetImpl(); }
};

class CFqCoEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<CFqCoEdit>,
                  public CFqScriptableT<IFqEditImpl<CFqCoEdit, IFqEdit, &IID_IFqEdit>>,
                  public IFqMsgHookSupporterImpl<CFqCoEdit>,
                  public IFqFrameMsgHandlerImpl<CFqCoEdit>,
                  public IFqCalcSizeSupporterImpl<CFqCoEdit>,
                  public IFqEventSupporterImpl<CFqCoEdit>,
                  public CFqProvideClassInfoImpl<FqClass_CFqCoEdit> {
public:
    BEGIN_COM_MAP(CFqCoEdit)
        COM_INTERFACE_ENTRY(IFqEdit)
        COM_INTERFACE_ENTRY2(IFqControl, IFqEdit)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqEdit)
        COM_INTERFACE_ENTRY2(IFqElement, IFqEdit)
        COM_INTERFACE_ENTRY2(IDispatch, IFqEdit)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoEdit::QueryImplementation)
    END_COM_MAP()

    CFqCoEdit() { m_impl.SetOwner(static_cast<IFqEdit *>(this)); }

    CFqEdit &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoEdit *>(self)->m_impl);
        return S_OK;
    }

private:
    CFqEdit m_impl;
};
