// The COM class of CFqTrigger.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "FqTrigger.h"
#include "FqTriggerForward.h"

#include "CFqTrigger.h"

// Puts a CFqTrigger behind COM, with the interface methods coming from the forwarding template
// layered over IFqElementImpl. The constructor names this object's IFqTrigger as the owner of
// m_impl.
class CFqCoTrigger : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoTrigger>,
                     public FqForwardIFqTrigger<CFqCoTrigger, IFqElementImpl<CFqCoTrigger, IFqTrigger, &IID_IFqTrigger>>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoTrigger> {
public:
    BEGIN_COM_MAP(CFqCoTrigger)
        COM_INTERFACE_ENTRY(IFqTrigger)
        COM_INTERFACE_ENTRY2(IFqTriggerBase, IFqTrigger)
        COM_INTERFACE_ENTRY2(IFqElement, IFqTrigger)
        COM_INTERFACE_ENTRY2(IDispatch, IFqTrigger)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoTrigger() { m_impl.SetOwner(static_cast<IFqTrigger *>(this)); }
    // The reference points into this object, so it must not be kept past the COM object's life.
    CFqTrigger &GetImpl() { return m_impl; }

private:
    CFqTrigger m_impl;
};
