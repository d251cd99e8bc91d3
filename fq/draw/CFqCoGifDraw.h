// The COM class of the GIF draw object; it measures itself by its current frame.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqGifDraw.h"
#include "FqCoAnimatedDrawT.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqDrawForward.h"

// Puts a COM face on CFqGifDraw, with both the animated and the measuring base. A CFqCanvas asks
// for the size of an automatic item at each draw, so a size that differs from the last one takes
// effect at the next paint.
class CFqCoGifDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoGifDraw>,
                     public FqForwardIFqGifDraw<CFqCoGifDraw,
                         IFqAnimatedDrawImpl<CFqCoGifDraw, IFqGifDraw, &IID_IFqGifDraw>>,
                     public IFqDrawCalcSizeImpl<CFqCoGifDraw>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoGifDraw> {
public:
    // The animated and plain draw interfaces are both reached through IFqGifDraw, so a client can
    // hold the object as either.
    BEGIN_COM_MAP(CFqCoGifDraw)
        COM_INTERFACE_ENTRY(IFqGifDraw)
        COM_INTERFACE_ENTRY2(IFqAnimatedDraw, IFqGifDraw)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqGifDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqGifDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqGifDraw)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoGifDraw() { m_impl.SetOwner(static_cast<IFqGifDraw *>(this)); }

    CFqGifDraw &GetImpl() { return m_impl; }

private:
    CFqGifDraw m_impl;
};
