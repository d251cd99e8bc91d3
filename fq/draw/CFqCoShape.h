// The COM class of the shape draw object.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqShape.h"
#include "FqCoDrawT.h"

class CFqCoShape : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoShape>,
                   public IFqDrawImpl<CFqCoShape, IFqShape, &IID_IFqShape>,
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

    STDMETHOD(get_shape)(int *value) override { return m_impl.get_shape(value); }
    STDMETHOD(put_shape)(int value) override { return m_impl.put_shape(value); }
    STDMETHOD(get_fill)(IFqDraw **value) override { return m_impl.get_fill(value); }
    STDMETHOD(put_fill)(IFqDraw *value) override { return m_impl.put_fill(value); }
    STDMETHOD(get_clrBorder)(DWORD *value) override { return m_impl.get_clrBorder(value); }
    STDMETHOD(put_clrBorder)(DWORD value) override { return m_impl.put_clrBorder(value); }
    STDMETHOD(get_borderWidth)(int *value) override { return m_impl.get_borderWidth(value); }
    STDMETHOD(put_borderWidth)(int value) override { return m_impl.put_borderWidth(value); }
    STDMETHOD(get_borderStyle)(int *value) override { return m_impl.get_borderStyle(value); }
    STDMETHOD(put_borderStyle)(int value) override { return m_impl.put_borderStyle(value); }
    STDMETHOD(get_roundHeight)(int *value) override { return m_impl.get_roundHeight(value); }
    STDMETHOD(put_roundHeight)(int value) override { return m_impl.put_roundHeight(value); }
    STDMETHOD(get_roundWidth)(int *value) override { return m_impl.get_roundWidth(value); }
    STDMETHOD(put_roundWidth)(int value) override { return m_impl.put_roundWidth(value); }

private:
    CFqShape m_impl;
};
