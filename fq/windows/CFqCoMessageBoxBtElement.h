// The COM class of CFqMessageBoxBtElement.
#pragma once

#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "CFqMessageBoxBtElement.h"
#include "FqMessageBox.h"

class CFqCoMessageBoxBtElement
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoMessageBoxBtElement>,
      public IFqElementImpl<CFqCoMessageBoxBtElement, IFqMessageBoxBtElement, &IID_IFqMessageBoxBtElement>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoMessageBoxBtElement> {
public:
    BEGIN_COM_MAP(CFqCoMessageBoxBtElement)
        COM_INTERFACE_ENTRY(IFqMessageBoxBtElement)
        COM_INTERFACE_ENTRY2(IFqElement, IFqMessageBoxBtElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMessageBoxBtElement)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoMessageBoxBtElement() { m_impl.SetOwner(static_cast<IFqMessageBoxBtElement *>(this)); }

    CFqMessageBoxBtElement &GetImpl() { return m_impl; }

    STDMETHOD(get_button)(IFqButton **v) override { return m_impl.get_button(v); }
    STDMETHOD(put_button)(IFqButton *v) override { return m_impl.put_button(v); }
    STDMETHOD(get_id)(BSTR *v) override { return m_impl.get_id(v); }
    STDMETHOD(put_id)(BSTR v) override { return m_impl.put_id(v); }
    STDMETHOD(get_text)(BSTR *v) override { return m_impl.get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(get_rect)(int *l, int *t, int *r, int *b) override { return m_impl.get_rect(l, t, r, b); }
    STDMETHOD(put_rect)(int l, int t, int r, int b) override { return m_impl.put_rect(l, t, r, b); }

private:
    CFqMessageBoxBtElement m_impl;
};
