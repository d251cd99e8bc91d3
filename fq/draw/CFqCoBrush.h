// The COM class of the brush draw object.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqBrush.h"
#include "FqCoDrawT.h"
#include "FqDrawForward.h"

// Puts a COM face on CFqBrush. There is no size measuring base, so a query for
// IFqCalcSizeSupporter fails and a brush attached to a CFqCanvas with autoWidth or autoHeight
// keeps the size from its attach parameters.
class CFqCoBrush : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoBrush>,
                   public FqForwardIFqBrush<CFqCoBrush, IFqDrawImpl<CFqCoBrush, IFqBrush, &IID_IFqBrush>>,
                   public CFqProvideClassInfoImpl<FqClass_CFqCoBrush> {
public:
    BEGIN_COM_MAP(CFqCoBrush)
        COM_INTERFACE_ENTRY(IFqBrush)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqBrush)
        COM_INTERFACE_ENTRY2(IFqElement, IFqBrush)
        COM_INTERFACE_ENTRY2(IDispatch, IFqBrush)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoBrush() { m_impl.SetOwner(static_cast<IFqBrush *>(this)); }

    CFqBrush &GetImpl() { return m_impl; }

private:
    // Held by value, so it lives as long as the COM object.
    CFqBrush m_impl;
};
