// The data setter's COM class.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqDataSetter.h"
#include "FqData.h"

class CFqCoDataSetter : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoDataSetter>,
                        public IFqElementImpl<CFqCoDataSetter, IFqDataSetter, &IID_IFqDataSetter>,
                        public atl::IDispatchImpl<IFqDataChangeListener, &IID_IFqDataChangeListener, &LIBID_FqProxyLib>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoDataSetter> {
public:
    BEGIN_COM_MAP(CFqCoDataSetter)
        COM_INTERFACE_ENTRY(IFqDataSetter)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDataSetter)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDataSetter)
        COM_INTERFACE_ENTRY(IFqDataChangeListener)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoDataSetter() { m_impl.SetOwner(static_cast<IFqDataSetter *>(this)); }

    CFqDataSetter &GetImpl() { return m_impl; }

    STDMETHOD(get_configData)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configData)(IJvArray *entries) override { return m_impl.put_configData(entries); }
    STDMETHOD(SetSource)(BSTR name, IFqDataProvider *provider) override { return m_impl.SetSource(name, provider); }
    STDMETHOD(SetConfigData)(BSTR field, BSTR value, long format) override
    {
        return m_impl.SetConfigData(field, value, format);
    }
    STDMETHOD(OnDataChanged)(LONG_PTR) override { return m_impl.OnDataChanged(); }

private:
    CFqDataSetter m_impl;
};
