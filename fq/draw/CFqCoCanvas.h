// The COM class of the canvas draw object; it measures itself by its background.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqCanvas.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqCoDrawT.h"
#include "FqDrawForward.h"

// Puts a COM face on CFqCanvas. Since a canvas is itself a draw object, it can be attached to
// another canvas. The outer one can then ask it for its size, and when the inner one has no
// background to measure, CFqCanvas::CalcSize fails and the item's size stays unchanged.
class CFqCoCanvas : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoCanvas>,
                    public FqForwardIFqCanvas<CFqCoCanvas, IFqDrawImpl<CFqCoCanvas, IFqCanvas, &IID_IFqCanvas>>,
                    public IFqDrawCalcSizeImpl<CFqCoCanvas>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoCanvas> {
public:
    BEGIN_COM_MAP(CFqCoCanvas)
        COM_INTERFACE_ENTRY(IFqCanvas)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqCanvas)
        COM_INTERFACE_ENTRY2(IFqElement, IFqCanvas)
        COM_INTERFACE_ENTRY2(IDispatch, IFqCanvas)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoCanvas() { m_impl.SetOwner(static_cast<IFqCanvas *>(this)); }

    CFqCanvas &GetImpl() { return m_impl; }

private:
    // The constructor gives it this object's IFqCanvas pointer as its owner.
    CFqCanvas m_impl;
};
