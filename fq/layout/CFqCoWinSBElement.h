// The COM class of the scroll-bar skin element; only the scroll-bar skin service creates it.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqWinSBElement.h"

// Wraps a CFqWinSBElement as a COM element. It builds on the element layer only, so unlike the
// control and panel coclasses it has no message hook, frame message or size calculation bases.
class CFqCoWinSBElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoWinSBElement>,
                          public IFqElementImpl<CFqCoWinSBElement, IFqWinSBElement, &IID_IFqWinSBElement>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoWinSBElement> {
public:
    // There is no entry for IFqFrame or IFqControl, so queries for them fail on this object.
    BEGIN_COM_MAP(CFqCoWinSBElement)
        COM_INTERFACE_ENTRY(IFqWinSBElement)
        COM_INTERFACE_ENTRY2(IFqElement, IFqWinSBElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqWinSBElement)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoWinSBElement() { m_impl.SetOwner(static_cast<IFqWinSBElement *>(this)); }

    CFqWinSBElement &GetImpl() { return m_impl; }

    // The call goes straight to the element, and its result is returned unchanged.
    STDMETHOD(SetSkin)(IJvWinSBSkin *skin) override { return m_impl.SetSkin(skin); }

private:
    CFqWinSBElement m_impl;
};
