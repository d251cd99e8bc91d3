// The COM class of CFqSelectLogic.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "FqCheckable.h"
#include "FqCheckableForward.h"

#include "CFqSelectLogic.h"

// Puts a CFqSelectLogic behind COM. No interface method is written out here: they come from the
// forwarding template, which is layered over IFqElementImpl. The constructor names this object's
// IFqSelectLogic as the owner of m_impl.
class CFqCoSelectLogic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoSelectLogic>,
                         public FqForwardIFqSelectLogic<CFqCoSelectLogic,
                             IFqElementImpl<CFqCoSelectLogic, IFqSelectLogic, &IID_IFqSelectLogic>>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoSelectLogic> {
public:
    BEGIN_COM_MAP(CFqCoSelectLogic)
        COM_INTERFACE_ENTRY(IFqSelectLogic)
        COM_INTERFACE_ENTRY2(IFqGroupLogic, IFqSelectLogic)
        COM_INTERFACE_ENTRY2(IFqElement, IFqSelectLogic)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSelectLogic)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoSelectLogic() { m_impl.SetOwner(static_cast<IFqSelectLogic *>(this)); }
    // The reference points into this object, so a caller must keep the COM object alive while
    // using it.
    CFqSelectLogic &GetImpl() { return m_impl; }

private:
    CFqSelectLogic m_impl;
};
