// The COM side of a config agent (CFqConfigAgent): IFqConfigAgent with the element operations it
// derives, and the theme listener through which the agent follows the theme values its fields are
// bound to.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"

#include "elements/base/FqCoElementT.h"
#include "CFqConfigAgent.h"
#include "FqMarkupServices.h"
#include "FqMarkupServicesForward.h"

class CFqCoConfigAgent
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoConfigAgent>,
      public FqForwardIFqConfigAgent<CFqCoConfigAgent,
                                     IFqElementImpl<CFqCoConfigAgent, IFqConfigAgent, &IID_IFqConfigAgent>>,
      public FqForwardIFqThemeValueListener<CFqCoConfigAgent, atl::IDispatchImpl<IFqThemeValueListener,
                                            &IID_IFqThemeValueListener, &LIBID_FqProxyLib>>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoConfigAgent> {
public:
    BEGIN_COM_MAP(CFqCoConfigAgent)
        COM_INTERFACE_ENTRY(IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IFqElement, IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IDispatch, IFqConfigAgent)
        COM_INTERFACE_ENTRY(IFqThemeValueListener)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoConfigAgent() { m_impl.SetOwner(static_cast<IFqConfigAgent *>(this)); }

    CFqConfigAgent &GetImpl() { return m_impl; }

private:
    CFqConfigAgent m_impl;
};
