// The COM class of the blend draw object; it measures itself by its two draw objects.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqBlendDraw.h"
#include "FqCoAnimatedDrawT.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqDrawForward.h"

// Puts a COM face on CFqBlendDraw: the base templates supply the interface methods and m_impl
// holds the object behind them. The animated base is used here, so clients can also ask for
// IFqAnimatedDraw.
class CFqCoBlendDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoBlendDraw>,
                       public FqForwardIFqBlendDraw<CFqCoBlendDraw,
                           IFqAnimatedDrawImpl<CFqCoBlendDraw, IFqBlendDraw, &IID_IFqBlendDraw>>,
                       public IFqDrawCalcSizeImpl<CFqCoBlendDraw>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoBlendDraw> {
public:
    // The base interfaces are all reached through IFqBlendDraw, which settles which base a pointer
    // is taken from. IFqCalcSizeSupporter has its own entry because it comes from a separate base.
    BEGIN_COM_MAP(CFqCoBlendDraw)
        COM_INTERFACE_ENTRY(IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IFqAnimatedDraw, IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqBlendDraw)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoBlendDraw() { m_impl.SetOwner(static_cast<IFqBlendDraw *>(this)); }

    CFqBlendDraw &GetImpl() { return m_impl; }

private:
    CFqBlendDraw m_impl;
};
