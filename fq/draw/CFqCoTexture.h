// The COM class of the texture draw object; it also measures itself (the image size).
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqTexture.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqCoDrawT.h"

class CFqCoTexture : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoTexture>,
                     public IFqDrawImpl<CFqCoTexture, IFqTexture, &IID_IFqTexture>,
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

    CFqTexture &GetImpl() { return m_impl; }

    STDMETHOD(get_drawMode)(int *value) override { return m_impl.get_drawMode(value); }
    STDMETHOD(put_drawMode)(int value) override { return m_impl.put_drawMode(value); }
    STDMETHOD(get_file)(BSTR *value) override { return m_impl.get_file(value); }
    STDMETHOD(put_file)(BSTR value) override { return m_impl.put_file(value); }
    STDMETHOD(get_gray)(BOOL *value) override { return m_impl.get_gray(value); }
    STDMETHOD(put_gray)(BOOL value) override { return m_impl.put_gray(value); }
    STDMETHOD(get_mask)(DWORD *value) override { return m_impl.get_mask(value); }
    STDMETHOD(put_mask)(DWORD value) override { return m_impl.put_mask(value); }
    STDMETHOD(get_trans)(BOOL *value) override { return m_impl.get_trans(value); }
    STDMETHOD(put_trans)(BOOL value) override { return m_impl.put_trans(value); }
    STDMETHOD(get_coordMode)(int *value) override { return m_impl.get_coordMode(value); }
    STDMETHOD(put_coordMode)(int value) override { return m_impl.put_coordMode(value); }
    STDMETHOD(get_texCoord)(FqDoubleRect *value) override { return m_impl.get_texCoord(value); }
    STDMETHOD(put_texCoord)(double left, double top, double right, double bottom) override
    {
        return m_impl.put_texCoord(left, top, right, bottom);
    }
    STDMETHOD(get_internalMargins)(FqDoubleRect *value) override { return m_impl.get_internalMargins(value); }
    STDMETHOD(put_internalMargins)(double left, double top, double right, double bottom) override
    {
        return m_impl.put_internalMargins(left, top, right, bottom);
    }
    STDMETHOD(get_smooth)(BOOL *value) override { return m_impl.get_smooth(value); }
    STDMETHOD(put_smooth)(BOOL value) override { return m_impl.put_smooth(value); }
    STDMETHOD(get_cache)(BOOL *value) override { return m_impl.get_cache(value); }
    STDMETHOD(put_cache)(BOOL value) override { return m_impl.put_cache(value); }
    STDMETHOD(CreateRegion)(HRGN *region, const RECT *rect) override { return m_impl.CreateRegion(region, rect); }
    STDMETHOD(SetImageData)(IUnknown *image) override { return m_impl.SetImageData(image); }
    STDMETHOD(Reload)() override { return m_impl.Reload(); }
    STDMETHOD(HasAlpha)(BOOL *value) override { return m_impl.HasAlpha(value); }
    STDMETHOD(IsLoaded)(BOOL *value) override { return m_impl.IsLoaded(value); }

private:
    CFqTexture m_impl;
};
