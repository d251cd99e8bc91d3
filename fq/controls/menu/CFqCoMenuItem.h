// The COM class of the native menu item: an element with its own listener registry.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "CFqMenuItem.h"
#include "FqMenuForward.h"

// Builds on the plain element implementation instead of the control chain, so hook, frame message
// and size bases are absent here.
class CFqCoMenuItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoMenuItem>,
                      public FqForwardIFqMenuItem<CFqCoMenuItem, IFqElementImpl<CFqCoMenuItem, IFqMenuItem, &IID_IFqMenuItem>>,
                      public IFqEventSupporterImpl<CFqCoMenuItem>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoMenuItem> {
public:
    // IFqElement and IDispatch are both answered through IFqMenuItem, so they share that base's
    // pointer.
    BEGIN_COM_MAP(CFqCoMenuItem)
        COM_INTERFACE_ENTRY(IFqMenuItem)
        COM_INTERFACE_ENTRY2(IFqElement, IFqMenuItem)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMenuItem)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoMenuItem() { m_impl.SetOwner(static_cast<IFqMenuItem *>(this)); }

    CFqMenuItem &GetImpl() { return m_impl; }
    // The registry belongs to m_impl, so listeners added through COM and events fired by the item
    // meet in one place.
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

private:
    // Held by value, so the item and its COM object share one lifetime.
    CFqMenuItem m_impl;
};
