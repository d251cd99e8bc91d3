// The COM class of CFqHotKey: forwards the element, frame and control interfaces and IFqHotKey to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqHotKey.h"

class CFqCoHotKey : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoHotKey>,
                    public CFqScriptableT<IFqControlImpl<CFqCoHotKey, IFqHotKey, &IID_IFqHotKey>>,
                    public IFqMsgHookSupporterImpl<CFqCoHotKey>,
                    public IFqFrameMsgHandlerImpl<CFqCoHotKey>,
                    public IFqCalcSizeSupporterImpl<CFqCoHotKey>,
                    public IFqEventSupporterImpl<CFqCoHotKey>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoHotKey> {
public:
    BEGIN_COM_MAP(CFqCoHotKey)
        COM_INTERFACE_ENTRY(IFqHotKey)
        COM_INTERFACE_ENTRY2(IFqControl, IFqHotKey)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqHotKey)
        COM_INTERFACE_ENTRY2(IFqElement, IFqHotKey)
        COM_INTERFACE_ENTRY2(IDispatch, IFqHotKey)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoHotKey::QueryImplementation)
    END_COM_MAP()

    CFqCoHotKey() { m_impl.SetOwner(static_cast<IFqHotKey *>(this)); }

    CFqHotKey &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoHotKey *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(Reserved)() override { return E_NOTIMPL; }
    STDMETHOD(put_font)(IFqFont *font) override { return m_impl.put_font(font); }
    STDMETHOD(GetHotKey)(WORD *key, WORD *modifiers) override { return m_impl.GetHotKey(key, modifiers); }
    STDMETHOD(SetHotKey)(WORD key, WORD modifiers) override { return m_impl.SetHotKey(key, modifiers); }
    STDMETHOD(SetRules)(WORD invalid, WORD modifiers) override { return m_impl.SetRules(invalid, modifiers); }

private:
    CFqHotKey m_impl;
};
