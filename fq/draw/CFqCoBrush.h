// The COM class of the brush draw object.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqBrush.h"
#include "FqCoDrawT.h"

class CFqCoBrush : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoBrush>,
                   public IFqDrawImpl<CFqCoBrush, IFqBrush, &IID_IFqBrush>,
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

    STDMETHOD(get_clrFrom)(DWORD *value) override { return m_impl.get_clrFrom(value); }
    STDMETHOD(put_clrFrom)(DWORD value) override { return m_impl.put_clrFrom(value); }
    STDMETHOD(get_clrTo)(DWORD *value) override { return m_impl.get_clrTo(value); }
    STDMETHOD(put_clrTo)(DWORD value) override { return m_impl.put_clrTo(value); }
    STDMETHOD(get_clrMiddle)(DWORD *value) override { return m_impl.get_clrMiddle(value); }
    STDMETHOD(put_clrMiddle)(DWORD value) override { return m_impl.put_clrMiddle(value); }
    STDMETHOD(get_drawType)(int *value) override { return m_impl.get_drawType(value); }
    STDMETHOD(put_drawType)(int value) override { return m_impl.put_drawType(value); }
    STDMETHOD(get_percentMiddle)(double *value) override { return m_impl.get_percentMiddle(value); }
    STDMETHOD(put_percentMiddle)(double value) override { return m_impl.put_percentMiddle(value); }

private:
    CFqBrush m_impl;
};
