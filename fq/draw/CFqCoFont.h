// The COM class of the font object.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqFont.h"
#include "FqFont.h"

class CFqCoFont : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<CFqCoFont>,
                  public IFqElementImpl<CFqCoFont, IFqFont, &IID_IFqFont>,
                  public CFqProvideClassInfoImpl<FqClass_CFqCoFont> {
public:
    BEGIN_COM_MAP(CFqCoFont)
        COM_INTERFACE_ENTRY(IFqFont)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFont)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFont)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFont() { m_impl.SetOwner(static_cast<IFqFont *>(this)); }

    CFqFont &GetImpl() { return m_impl; }

    STDMETHOD(GetHFont)(HFONT *font) override { return m_impl.GetHFont(font); }
    STDMETHOD(GetMultiLanguage)(IMultiLanguage **mlang) override { return m_impl.GetMultiLanguage(mlang); }
    STDMETHOD(GetStrCodePages)(HDC dc, LPCWSTR text, int length, DWORD *codePages, UINT *codePage) override
    {
        return m_impl.GetStrCodePages(dc, text, length, codePages, codePage);
    }
    STDMETHOD(GetCharCodePages)(HDC dc, WCHAR ch, DWORD *codePages, UINT *codePage) override
    {
        return m_impl.GetCharCodePages(dc, ch, codePages, codePage);
    }
    STDMETHOD(GetFontCount)(UINT codePage, int *count) override { return m_impl.GetFontCount(codePage, count); }
    STDMETHOD(GetFont)(HDC dc, UINT codePage, int index, BOOL underline, HFONT *font, int *extra) override
    {
        return m_impl.GetFont(dc, codePage, index, underline, font, extra);
    }
    STDMETHOD(GetMaxMetrics)(int *height, int *ascent) override { return m_impl.GetMaxMetrics(height, ascent); }
    STDMETHOD(GetMLangMappedFont)(HDC dc, BOOL underline, DWORD codePages, WCHAR ch, HFONT *font) override
    {
        return m_impl.GetMLangMappedFont(dc, underline, codePages, ch, font);
    }
    STDMETHOD(get_height)(double *value) override { return m_impl.get_height(value); }
    STDMETHOD(put_height)(double value) override { return m_impl.put_height(value); }
    STDMETHOD(get_width)(double *value) override { return m_impl.get_width(value); }
    STDMETHOD(put_width)(double value) override { return m_impl.put_width(value); }
    STDMETHOD(get_orientation)(int *value) override { return m_impl.get_orientation(value); }
    STDMETHOD(put_orientation)(int value) override { return m_impl.put_orientation(value); }
    STDMETHOD(get_weight)(int *value) override { return m_impl.get_weight(value); }
    STDMETHOD(put_weight)(int value) override { return m_impl.put_weight(value); }
    STDMETHOD(get_italic)(BOOL *value) override { return m_impl.get_italic(value); }
    STDMETHOD(put_italic)(BOOL value) override { return m_impl.put_italic(value); }
    STDMETHOD(get_underline)(BOOL *value) override { return m_impl.get_underline(value); }
    STDMETHOD(put_underline)(BOOL value) override { return m_impl.put_underline(value); }
    STDMETHOD(get_charSet)(BYTE *value) override { return m_impl.get_charSet(value); }
    STDMETHOD(put_charSet)(BYTE value) override { return m_impl.put_charSet(value); }
    STDMETHOD(get_facename)(BSTR *value) override { return m_impl.get_facename(value); }
    STDMETHOD(put_facename)(BSTR value) override { return m_impl.put_facename(value); }
    STDMETHOD(get_fontMap)(IJvArray **value) override { return m_impl.get_fontMap(value); }
    STDMETHOD(put_fontMap)(IJvArray *value) override { return m_impl.put_fontMap(value); }
    STDMETHOD(get_lineSpaceOffset)(int *value) override { return m_impl.get_lineSpaceOffset(value); }
    STDMETHOD(put_lineSpaceOffset)(int value) override { return m_impl.put_lineSpaceOffset(value); }

private:
    CFqFont m_impl;
};
