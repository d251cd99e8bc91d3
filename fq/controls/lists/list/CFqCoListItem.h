// The COM class of CFqListItem: IFqListItem forwarded to it.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqListItem.h"
#include "FqListForward.h"

// The COM identity of a row: reference counting and interface queries are handled here, while the
// row's state stays in the CFqListItem behind GetImpl.
class CFqCoListItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoListItem>,
                public FqForwardIFqListItem<CFqCoListItem, IFqElementImpl<CFqCoListItem, IFqListItem, &IID_IFqListItem>>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoListItem> {
public:
    // A query for IFqElement or IDispatch goes through IFqListItem, which fixes the base that the
    // cast takes.
    BEGIN_COM_MAP(CFqCoListItem)
        COM_INTERFACE_ENTRY(IFqListItem)
        COM_INTERFACE_ENTRY2(IFqElement, IFqListItem)
        COM_INTERFACE_ENTRY2(IDispatch, IFqListItem)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoListItem() { m_impl.SetOwner(static_cast<IFqListItem *>(this)); }

    CFqListItem &GetImpl() { return m_impl; }

private:
    // Part of the COM object itself, so its owner pointer cannot outlive the object it points to.
    CFqListItem m_impl;
};
