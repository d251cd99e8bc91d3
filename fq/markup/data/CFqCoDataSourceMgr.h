// The data-source manager: providers registered by name, providers made by the data-source agents, and
// the value a reference names, copied or as text. One per process.
#pragma once

#include <map>
#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "fq/FqApi.h"
#include "FqData.h"
#include "FqProxyLib.h"

class CFqCoDataSourceMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoDataSourceMgr>,
                           public atl::IDispatchImpl<IFqDataSourceMgr, &IID_IFqDataSourceMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoDataSourceMgr)
        COM_INTERFACE_ENTRY(IFqDataSourceMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(RegisterSource)(BSTR name, IUnknown *provider) override;
    STDMETHOD(CopyField)(BSTR reference, BSTR field, IJvData *destination) override;
    STDMETHOD(GetValueText)(BSTR reference, BSTR *text) override;
    STDMETHOD(CreateSource)(BSTR type, LONG_PTR reserved, IUnknown **provider) override;
    STDMETHOD(GetSource)(BSTR name, IUnknown **provider) override;
    STDMETHOD(AddSourceListener)(BSTR reference, IFqDataChangeListener *listener) override;

private:
    std::map<std::wstring, atl::CComPtr<IUnknown>> m_sources;
};

namespace Util {
namespace Fq {

FQ_API BOOL GetDataSourceMgr(IFqDataSourceMgr **out);

} // namespace Fq
} // namespace Util
