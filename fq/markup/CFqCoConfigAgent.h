// The COM side of a config agent (CFqConfigAgent): IFqConfigAgent with the element operations it
// derives, and the theme listener through which the agent follows the theme values its fields are
// bound to.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"

#include "elements/base/FqCoElementT.h"
#include "CFqConfigAgent.h"
#include "FqMarkupServices.h"

class CFqCoConfigAgent
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoConfigAgent>,
      public IFqElementImpl<CFqCoConfigAgent, IFqConfigAgent, &IID_IFqConfigAgent>,
      public atl::IDispatchImpl<IFqThemeValueListener, &IID_IFqThemeValueListener, &LIBID_FqProxyLib>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoConfigAgent> {
public:
    BEGIN_COM_MAP(CFqCoConfigAgent)
        COM_INTERFACE_ENTRY(IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IFqElement, IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IDispatch, IFqConfigAgent)
        COM_INTERFACE_ENTRY(IFqThemeValueListener)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoConfigAgent() { m_impl.SetOwner(static_cast<IFqConfigAgent *>(this)); }

    CFqConfigAgent &GetImpl() { return m_impl; }

    STDMETHOD(Apply)(IFqElement *element, long reserved) override { return m_impl.Apply(element, reserved); }
    STDMETHOD(PrepareMetadata)(IJvData *metadata) override { return m_impl.PrepareMetadata(metadata); }
    STDMETHOD(Notify)(IFqElement *element) override { return m_impl.Notify(element); }
    STDMETHOD(IsUsed)(BOOL *used) override { return m_impl.IsUsed(used); }
    STDMETHOD(AddElement)(IFqElement *element) override { return m_impl.AddElement(element); }
    STDMETHOD(RemoveElement)(IFqElement *element) override { return m_impl.RemoveElement(element); }
    STDMETHOD(Reapply)() override { return m_impl.Reapply(); }
    STDMETHOD(get_configType)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_configType)(BSTR type) override { return m_impl.put_configType(type); }
    STDMETHOD(get_comboConfig)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_comboConfig)(BSTR names) override { return m_impl.put_comboConfig(names); }
    STDMETHOD(get_configProp)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configProp)(IJvArray *props) override { return m_impl.put_configProp(props); }
    STDMETHOD(get_configEffect)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configEffect)(IJvArray *effects) override { return m_impl.put_configEffect(effects); }
    STDMETHOD(get_configPost)(BOOL *post) override { return m_impl.get_configPost(post); }
    STDMETHOD(put_configPost)(BOOL post) override { return m_impl.put_configPost(post); }

    STDMETHOD(OnThemeValueChanged)(BSTR name, BSTR value, BSTR type) override
    {
        return m_impl.OnThemeValueChanged(name, value, type);
    }

private:
    CFqConfigAgent m_impl;
};
