// The COM class of CFqSysMessageBox: IFqSysMessageBox derives IFqStandardWin, not IFqMessageBox.
#pragma once

#include "CFqCoStandardWin.h"
#include "CFqSysMessageBox.h"

class CFqCoSysMessageBox : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoSysMessageBox>,
                           public CFqScriptableT<IFqStandardWinImpl<CFqCoSysMessageBox, IFqSysMessageBox, &IID_IFqSysMessageBox>>,
                           public IFqMsgHookSupporterImpl<CFqCoSysMessageBox>,
                           public IFqFrameMsgHandlerImpl<CFqCoSysMessageBox>,
                           public IFqCalcSizeSupporterImpl<CFqCoSysMessageBox>,
                           public IFqEventSupporterImpl<CFqCoSysMessageBox>,
                           public IFqWinDropTargetImpl<CFqCoSysMessageBox>,
                           public IFqWinFocusImpl<CFqCoSysMessageBox>,
                           public CFqProvideClassInfoImpl<FqClass_CFqCoSysMessageBox> {
public:
    BEGIN_COM_MAP(CFqCoSysMessageBox)
        COM_INTERFACE_ENTRY(IFqSysMessageBox)
        COM_INTERFACE_ENTRY2(IFqStandardWin, IFqSysMessageBox)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqSysMessageBox)
        FQ_WIN_COM_ENTRIES(CFqCoSysMessageBox, IFqSysMessageBox)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSysMessageBox, CFqSysMessageBox, IFqSysMessageBox)

    STDMETHOD(get_text)(BSTR *v) override { return m_impl.get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(get_caption)(BSTR *v) override { return m_impl.get_caption(v); }
    STDMETHOD(put_caption)(BSTR v) override { return m_impl.put_caption(v); }
    STDMETHOD(get_type)(UINT *v) override { return m_impl.get_type(v); }
    STDMETHOD(put_type)(UINT v) override { return m_impl.put_type(v); }
    STDMETHOD(get_textWidth)(int *v) override { return m_impl.get_textWidth(v); }
    STDMETHOD(put_textWidth)(int v) override { return m_impl.put_textWidth(v); }
    STDMETHOD(SetButtonText)(int id, BSTR text) override { return m_impl.SetButtonText(id, text); }
    STDMETHOD(SetButtonWidth)(int id, int width) override { return m_impl.SetButtonWidth(id, width); }
    STDMETHOD(DoModal)(IFqFrame *owner, int *result) override { return m_impl.DoModal(owner, TRUE, result); }
    STDMETHOD(DoModalOnHwnd)(HWND owner, int *result) override { return m_impl.DoModalOnHwnd(owner, TRUE, result); }
    using IFqStandardWinImpl<CFqCoSysMessageBox, IFqSysMessageBox, &IID_IFqSysMessageBox>::DoModal;
    STDMETHOD(get_warningFile)(BSTR *v) override { return m_impl.get_iconFileOf(MB_ICONEXCLAMATION, v); }
    STDMETHOD(put_warningFile)(BSTR v) override { return m_impl.put_iconFileOf(MB_ICONEXCLAMATION, v); }
    STDMETHOD(get_stopFile)(BSTR *v) override { return m_impl.get_iconFileOf(MB_ICONHAND, v); }
    STDMETHOD(put_stopFile)(BSTR v) override { return m_impl.put_iconFileOf(MB_ICONHAND, v); }
    STDMETHOD(get_questionFile)(BSTR *v) override { return m_impl.get_iconFileOf(MB_ICONQUESTION, v); }
    STDMETHOD(put_questionFile)(BSTR v) override { return m_impl.put_iconFileOf(MB_ICONQUESTION, v); }
    STDMETHOD(get_inforFile)(BSTR *v) override { return m_impl.get_iconFileOf(MB_ICONASTERISK, v); }
    STDMETHOD(put_inforFile)(BSTR v) override { return m_impl.put_iconFileOf(MB_ICONASTERISK, v); }
};
