// The COM class of the texture draw object; it also measures itself (the image size).
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqTexture.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqCoDrawT.h"
#include "FqDrawForward.h"

// Puts a COM face on CFqTexture. Because it can be measured, a texture in a CFqCanvas with both
// autoWidth and autoHeight takes its whole size from the measurement, and the "size" parameter
// serves only as the first hint.
class CFqCoTexture : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoTexture>,
                     public FqForwardIFqTexture<CFqCoTexture, IFqDrawImpl<CFqCoTexture, IFqTexture, &IID_IFqTexture>>,
                     public IFqDrawCalcSizeImpl<CFqCoTexture>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoTexture> {
public:
    BEGIN_COM_MAP(CFqCoTexture)
        COM_INTERFACE_ENTRY(IFqTexture)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqTexture)
        COM_INTERFACE_ENTRY2(IFqElement, IFqTexture)
        COM_INTERFACE_ENTRY2(IDispatch, IFqTexture)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoTexture() { m_impl.SetOwner(static_cast<IFqTexture *>(this)); }

    // Gives direct access to the implementation for code that holds this class and not just one of
    // its interfaces.
    CFqTexture &GetImpl() { return m_impl; }

private:
    CFqTexture m_impl;
};
