// The element cache (one per platform core): a named theme value turned into an element once, through
// the type-definition service, and handed to every later caller until the element detaches.
#pragma once

#include <map>
#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqDestroySink.h"
#include "jv/JvString.h"

#include "FqData.h"
#include "FqProxyLib.h"

class CFqElementCacheMgr
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqElementCacheMgr>,
      public atl::IDispatchImpl<IFqElementCacheMgr, &IID_IFqElementCacheMgr, &LIBID_FqProxyLib>,
      public atl::IDispatchImpl<IFqCoreBoundService, &IID_IFqCoreBoundService, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqElementCacheMgr)
        COM_INTERFACE_ENTRY(IFqElementCacheMgr)
        COM_INTERFACE_ENTRY(IFqCoreBoundService)
        COM_INTERFACE_ENTRY2(IDispatch, IFqElementCacheMgr)
    END_COM_MAP()

    CFqElementCacheMgr();
    ~CFqElementCacheMgr();

    STDMETHOD(GetElement)(BSTR name, BSTR typeName, GUID *iid, IFqElement **element) override;
    STDMETHOD(SetCoreName)(LPCWSTR coreName) override;

    // A cached element detached: its entry goes. S_FALSE when no entry holds it.
    HRESULT OnElementDetached(IFqElement *element);

private:
    struct Entry {
        atl::CComPtr<IFqElement> element;
        GUID iid;
    };
    static HRESULT DetachThunk(void *self, IFqElement *element);

    CJvBSTR m_coreName;
    std::map<std::wstring, Entry> m_entries;
    CComSinkPtr<CFqDestroySink> m_detach;
};
