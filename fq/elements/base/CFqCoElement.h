// The generic element without a visual part.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqElement.h"
#include "FqCoElementT.h"

// The COM shell around a CFqElement embedded by value, so both share one lifetime. The constructor
// hands the implementation the shell's own IFqElement as a borrowed owner; a counted reference
// there would keep the object alive forever.
class CFqCoElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoElement>,
                     public IFqElementImpl<CFqCoElement, IFqElement, &IID_IFqElement>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoElement> {
public:
    BEGIN_COM_MAP(CFqCoElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }

    CFqElement &GetImpl() { return m_impl; }

private:
    CFqElement m_impl;
};
