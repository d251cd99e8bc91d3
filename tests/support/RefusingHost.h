// An element that refuses every attachment (AddAttached answers E_ACCESSDENIED): the host for tests
// of what an element or draw object does when its host says no.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"

class RefusingHost : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<RefusingHost>,
                     public IFqElementImpl<RefusingHost, IFqElement, &IID_IFqElement> {
public:
    BEGIN_COM_MAP(RefusingHost)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    RefusingHost() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    CFqElement &GetImpl() { return m_impl; }
    STDMETHOD(AddAttached)(IFqElement *, IJvData *) override { return E_ACCESSDENIED; }

private:
    CFqElement m_impl;
};
