// The data-source element's COM class: IFqDataSource and the provider it stands for.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqDataSource.h"
#include "FqData.h"
#include "FqDataForward.h"

// Puts the COM identity around a CFqDataSource. Besides the element interface it offers
// IFqDataProvider, so code that looks for a provider can query the element itself and need not
// know what is connected behind it.
class CFqCoDataSource : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoDataSource>,
                        public FqForwardIFqDataSource<CFqCoDataSource,
                            IFqElementImpl<CFqCoDataSource, IFqDataSource, &IID_IFqDataSource>>,
                        public atl::IDispatchImpl<IFqDataProvider, &IID_IFqDataProvider, &LIBID_FqProxyLib>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoDataSource> {
public:
    // Both interfaces bring their own IDispatch; the map settles on the one of IFqDataSource, so a
    // query for IDispatch does not reach the provider's methods.
    BEGIN_COM_MAP(CFqCoDataSource)
        COM_INTERFACE_ENTRY(IFqDataSource)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDataSource)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDataSource)
        COM_INTERFACE_ENTRY(IFqDataProvider)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoDataSource() { m_impl.SetOwner(static_cast<IFqDataSource *>(this)); }

    // Refers into this object, so it is valid only while the object lives.
    CFqDataSource &GetImpl() { return m_impl; }

    // IFqDataProvider: passed to the connected provider; E_FAIL without one.
    STDMETHOD(ProviderOperation1)(LONG_PTR argument) override;
    STDMETHOD(GetData)(IJvDataRead **data) override;
    STDMETHOD(AddListener)(IFqDataChangeListener *listener) override;
    STDMETHOD(ProviderOperation4)(LONG_PTR argument) override;

private:
    // Supplies the connected provider that the IFqDataProvider methods ask for on each call.
    CFqDataSource m_impl;
};
