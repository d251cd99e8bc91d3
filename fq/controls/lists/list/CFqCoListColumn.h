// The COM class of CFqListColumn: IFqListColumn forwarded to it.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqListColumn.h"
#include "FqListForward.h"

// The forwarding base gets this class as its template argument, and GetImpl leads from the COM
// object to the column that does the work.
class CFqCoListColumn : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoListColumn>,
                public FqForwardIFqListColumn<CFqCoListColumn, IFqElementImpl<CFqCoListColumn, IFqListColumn, &IID_IFqListColumn>>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoListColumn> {
public:
    // IFqElement and IDispatch are answered by way of IFqListColumn, so the cast follows one named
    // base.
    BEGIN_COM_MAP(CFqCoListColumn)
        COM_INTERFACE_ENTRY(IFqListColumn)
        COM_INTERFACE_ENTRY2(IFqElement, IFqListColumn)
        COM_INTERFACE_ENTRY2(IDispatch, IFqListColumn)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoListColumn() { m_impl.SetOwner(static_cast<IFqListColumn *>(this)); }

    CFqListColumn &GetImpl() { return m_impl; }

private:
    // Held by value: it lives as long as the COM object that the constructor names as its owner.
    CFqListColumn m_impl;
};
