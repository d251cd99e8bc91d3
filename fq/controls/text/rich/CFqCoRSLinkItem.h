// The COM class of CFqRSLinkItem.
#pragma once

#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "CFqRSLinkItem.h"
#include "FqRichStaticForward.h"

// Wraps a CFqRSLinkItem held by value, so the implementation lives exactly as long as the COM
// object. The constructor gives it this object's IFqRSLinkItem pointer as its owner.
class CFqCoRSLinkItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoRSLinkItem>,
                        public FqForwardIFqRSLinkItem<CFqCoRSLinkItem,
                            IFqElementImpl<CFqCoRSLinkItem, IFqRSLinkItem, &IID_IFqRSLinkItem>>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoRSLinkItem> {
public:
    // IFqElement and IDispatch are both answered through IFqRSLinkItem, which names the base path
    // to use for them.
    BEGIN_COM_MAP(CFqCoRSLinkItem)
        COM_INTERFACE_ENTRY(IFqRSLinkItem)
        COM_INTERFACE_ENTRY2(IFqElement, IFqRSLinkItem)
        COM_INTERFACE_ENTRY2(IDispatch, IFqRSLinkItem)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoRSLinkItem() { m_impl.SetOwner(static_cast<IFqRSLinkItem *>(this)); }

    CFqRSLinkItem &GetImpl() { return m_impl; }

private:
    CFqRSLinkItem m_impl;
};
