// The comparer of elements that an extension point made (named by extension ids): sorting containers
// take it (IFqElementSort); it asks the point's sort whether one goes before the other.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "elements/base/FqCoElementT.h"
#include "FqExtensions.h"

class CFqElementExtSort : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqElementExtSort>,
                          public atl::IDispatchImpl<IFqElementExtSort, &IID_IFqElementExtSort, &LIBID_FqProxyLib>,
                          public CFqProvideClassInfoImpl<FqClass_CFqElementExtSort> {
public:
    BEGIN_COM_MAP(CFqElementExtSort)
        COM_INTERFACE_ENTRY(IFqElementExtSort)
        COM_INTERFACE_ENTRY2(IFqElementSort, IFqElementExtSort)
        COM_INTERFACE_ENTRY2(IDispatch, IFqElementExtSort)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    // before: the point sort's answer as it gave it. E_INVALIDARG for a null argument or a non-element;
    // E_FAIL before put_sortId.
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *before) override;
    // E_FAIL for the zero GUID (the previous sort stays).
    STDMETHOD(put_sortId)(const GUID *id) override;

private:
    atl::CComPtr<IJvExtensionSort> m_sort;
};
