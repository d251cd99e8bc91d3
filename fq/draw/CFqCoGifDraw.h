// The COM class of the GIF draw object; it measures itself by its current frame.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqGifDraw.h"
#include "FqCoAnimatedDrawT.h"
#include "FqCoDrawCalcSizeT.h"

class CFqCoGifDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoGifDraw>,
                     public IFqAnimatedDrawImpl<CFqCoGifDraw, IFqGifDraw, &IID_IFqGifDraw>,
                     public IFqDrawCalcSizeImpl<CFqCoGifDraw>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoGifDraw> {
public:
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

    STDMETHOD(get_file)(BSTR *value) override { return m_impl.get_file(value); }
    STDMETHOD(put_file)(BSTR value) override { return m_impl.put_file(value); }
    STDMETHOD(get_gray)(BOOL *value) override { return m_impl.get_gray(value); }
    STDMETHOD(put_gray)(BOOL value) override { return m_impl.put_gray(value); }
    STDMETHOD(get_smooth)(BOOL *value) override { return m_impl.get_smooth(value); }
    STDMETHOD(put_smooth)(BOOL value) override { return m_impl.put_smooth(value); }
    STDMETHOD(get_cache)(BOOL *value) override { return m_impl.get_cache(value); }
    STDMETHOD(put_cache)(BOOL value) override { return m_impl.put_cache(value); }
    STDMETHOD(GetFrameCount)(int *count) override { return m_impl.GetFrameCount(count); }
    STDMETHOD(Reload)() override { return m_impl.Reload(); }

private:
    CFqGifDraw m_impl;
};
