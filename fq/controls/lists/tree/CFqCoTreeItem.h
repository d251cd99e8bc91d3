// The COM class of CFqTreeItem: IFqTreeItem and the binding the tree uses.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqTreeItem.h"
#include "FqTreeForward.h"

// Wraps a tree item element in one COM object with two faces: the item interface for callers, and
// the binding through which the tree gives it a handle and a tree.
class CFqCoTreeItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoTreeItem>,
                      public FqForwardIFqTreeItem<CFqCoTreeItem,
                          IFqElementImpl<CFqCoTreeItem, IFqTreeItem, &IID_IFqTreeItem>>,
                      public FqForwardIFqTreeItemBinding<CFqCoTreeItem,
                          atl::IDispatchImpl<IFqTreeItemBinding, &IID_IFqTreeItemBinding, &LIBID_FqProxyLib>>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoTreeItem> {
public:
    // Both faces bring their own IDispatch, so the entry for it names the item interface as the
    // path; a script sees the item's members and not the binding's.
    BEGIN_COM_MAP(CFqCoTreeItem)
        COM_INTERFACE_ENTRY(IFqTreeItem)
        COM_INTERFACE_ENTRY2(IFqElement, IFqTreeItem)
        COM_INTERFACE_ENTRY2(IDispatch, IFqTreeItem)
        COM_INTERFACE_ENTRY(IFqTreeItemBinding)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoTreeItem() { m_impl.SetOwner(static_cast<IFqTreeItem *>(this)); }

    CFqTreeItem &GetImpl() { return m_impl; }

private:
    // Held by value: it is built before the constructor body gives it its owner, and it dies with
    // the COM object.
    CFqTreeItem m_impl;
};
