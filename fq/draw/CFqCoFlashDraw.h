// The COM class of the Flash draw object; it measures to nothing (CalcSize writes no size).
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqFlashDraw.h"
#include "FqCoAnimatedDrawT.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqFlashDraw.h"

// Puts a COM face on CFqFlashDraw. No forwarding template stands between this class and the
// animated draw base, so the methods that IFqFlashDraw adds are forwarded by hand below.
class CFqCoFlashDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoFlashDraw>,
                       public IFqAnimatedDrawImpl<CFqCoFlashDraw, IFqFlashDraw, &IID_IFqFlashDraw>,
                       public IFqDrawCalcSizeImpl<CFqCoFlashDraw>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoFlashDraw> {
public:
    // IFqAnimatedDraw, IFqDraw, IFqElement and IDispatch are all taken from the IFqFlashDraw base,
    // so these queries lead to the same interface pointer.
    BEGIN_COM_MAP(CFqCoFlashDraw)
        COM_INTERFACE_ENTRY(IFqFlashDraw)
        COM_INTERFACE_ENTRY2(IFqAnimatedDraw, IFqFlashDraw)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqFlashDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFlashDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFlashDraw)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFlashDraw() { m_impl.SetOwner(static_cast<IFqFlashDraw *>(this)); }

    CFqFlashDraw &GetImpl() { return m_impl; }

    // Both file accessors pass the call and its result straight to m_impl, which decides how the
    // string is handled.
    STDMETHOD(get_file)(BSTR *value) override { return m_impl.get_file(value); }
    STDMETHOD(put_file)(BSTR value) override { return m_impl.put_file(value); }

private:
    CFqFlashDraw m_impl;
};
