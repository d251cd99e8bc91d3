// The COM class of the post-message helper; aggregatable.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqPostMessage.h"

class CFqCoPostMessage : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoPostMessage>,
                         public IFqElementImpl<CFqCoPostMessage, IFqPostMessage, &IID_IFqPostMessage>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoPostMessage> {
public:
    // IFqElement and IDispatch are both reached through IFqPostMessage, so the three share one
    // base subobject and the casts stay unambiguous.
    BEGIN_COM_MAP(CFqCoPostMessage)
        COM_INTERFACE_ENTRY(IFqPostMessage)
        COM_INTERFACE_ENTRY2(IFqElement, IFqPostMessage)
        COM_INTERFACE_ENTRY2(IDispatch, IFqPostMessage)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoPostMessage() { m_impl.SetOwner(static_cast<IFqPostMessage *>(this)); }

    CFqPostMessage &GetImpl() { return m_impl; }

    // The HRESULT of the implementation goes back to the caller unchanged.
    STDMETHOD(PostCall)(IUnknown *target, LONG value) override { return m_impl.PostCall(target, value); }

private:
    // Held by value, so it lives exactly as long as this object, whose IFqPostMessage pointer the
    // constructor gives it as owner.
    CFqPostMessage m_impl;
};
