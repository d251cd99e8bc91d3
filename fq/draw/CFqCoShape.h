// The COM class of the shape draw object.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqShape.h"
#include "FqCoDrawT.h"
#include "FqDrawForward.h"

// Puts a COM face on CFqShape. Like the brush it exposes no IFqCalcSizeSupporter, so its placement
// in a CFqCanvas relies on the "size" attach parameter, or on the 10 by 10 default when none is
// given.
class CFqCoShape : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoShape>,
                   public FqForwardIFqShape<CFqCoShape, IFqDrawImpl<CFqCoShape, IFqShape, &IID_IFqShape>>,
                   public CFqProvideClassInfoImpl<FqClass_CFqCoShape> {
public:
    BEGIN_COM_MAP(CFqCoShape)
        COM_INTERFACE_ENTRY(IFqShape)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqShape)
        COM_INTERFACE_ENTRY2(IFqElement, IFqShape)
        COM_INTERFACE_ENTRY2(IDispatch, IFqShape)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoShape() { m_impl.SetOwner(static_cast<IFqShape *>(this)); }

    CFqShape &GetImpl() { return m_impl; }

private:
    // Constructed before the constructor body runs, so SetOwner can be called on it there.
    CFqShape m_impl;
};
