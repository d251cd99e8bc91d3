// The COM class of the blend draw object; it measures itself by its two draw objects.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqBlendDraw.h"
#include "FqCoAnimatedDrawT.h"
#include "FqCoDrawCalcSizeT.h"

class CFqCoBlendDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoBlendDraw>,
                       public IFqAnimatedDrawImpl<CFqCoBlendDraw, IFqBlendDraw, &IID_IFqBlendDraw>,
                       public IFqDrawCalcSizeImpl<CFqCoBlendDraw>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoBlendDraw> {
public:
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

    STDMETHOD(get_foreground)(IFqDraw **value) override { return m_impl.get_foreground(value); }
    STDMETHOD(put_foreground)(IFqDraw *value) override { return m_impl.put_foreground(value); }
    STDMETHOD(get_background)(IFqDraw **value) override { return m_impl.get_background(value); }
    STDMETHOD(put_background)(IFqDraw *value) override { return m_impl.put_background(value); }
    STDMETHOD(get_alpha)(BYTE *value) override { return m_impl.get_alpha(value); }
    STDMETHOD(put_alpha)(BYTE value) override { return m_impl.put_alpha(value); }
    STDMETHOD(get_time)(DWORD *value) override { return m_impl.get_time(value); }
    STDMETHOD(put_time)(DWORD value) override { return m_impl.put_time(value); }

private:
    CFqBlendDraw m_impl;
};
