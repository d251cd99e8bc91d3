// The COM class of the font string draw object; it measures itself by its text.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqFontString.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqCoDrawT.h"

class CFqCoFontString : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoFontString>,
                        public IFqDrawImpl<CFqCoFontString, IFqFontString, &IID_IFqFontString>,
                        public IFqDrawCalcSizeImpl<CFqCoFontString>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoFontString> {
public:
    BEGIN_COM_MAP(CFqCoFontString)
        COM_INTERFACE_ENTRY(IFqFontString)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqFontString)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFontString)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFontString)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFontString() { m_impl.SetOwner(static_cast<IFqFontString *>(this)); }

    CFqFontString &GetImpl() { return m_impl; }

#define FQ_FORWARD_PROPERTY(name, type)                                                                        \
    STDMETHOD(get_##name)(type * value) override { return m_impl.get_##name(value); }                          \
    STDMETHOD(put_##name)(type value) override { return m_impl.put_##name(value); }
    FQ_FORWARD_PROPERTY(height, double)
    FQ_FORWARD_PROPERTY(width, double)
    FQ_FORWARD_PROPERTY(orientation, int)
    FQ_FORWARD_PROPERTY(weight, int)
    FQ_FORWARD_PROPERTY(italic, BOOL)
    FQ_FORWARD_PROPERTY(underline, BOOL)
    FQ_FORWARD_PROPERTY(charSet, BYTE)
    FQ_FORWARD_PROPERTY(facename, BSTR)
    FQ_FORWARD_PROPERTY(color, DWORD)
    FQ_FORWARD_PROPERTY(text, BSTR)
    FQ_FORWARD_PROPERTY(postFix, BSTR)
    FQ_FORWARD_PROPERTY(format, UINT)
    FQ_FORWARD_PROPERTY(maxRow, int)
    FQ_FORWARD_PROPERTY(lineSpace, int)
    FQ_FORWARD_PROPERTY(singleLine, BOOL)
    FQ_FORWARD_PROPERTY(endEllipsis, BOOL)
    FQ_FORWARD_PROPERTY(indent, int)
#undef FQ_FORWARD_PROPERTY
    STDMETHOD(get_font)(IFqFont **value) override { return m_impl.get_font(value); }
    STDMETHOD(put_font)(IFqFont *value) override { return m_impl.put_font(value); }

private:
    CFqFontString m_impl;
};
