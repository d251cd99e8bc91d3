// The theme manager service: named text values read from theme documents into one tree
// (namespace.group.entry), resolved by dotted path through references, and subscriptions of listeners
// to paths. One per process.
//
// A theme document:
//     <Theme namespace="ns">                        (without "namespace": the caller's default)
//       <TG name="group" base="ns.otherGroup">      ("base": entries of that group become references)
//         <TV name="entry" type="color" value="#ff0000"/>
//         <TV name="alias" type="ref" value="ns.group.entry"/>
//         <TV name="text" type="xml"><Value><b>inner markup</b></Value></TV>
//       </TG>
//     </Theme>
// A value read from a document is announced to the subscribers of its full path.
//
// Window thread only; no lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <msxml2.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "fq/FqApi.h"
#include "runtime/FqClassTable.h"
#include "CFqThemeNode.h"
#include "FqMarkupServices.h"
#include "FqProxyLib.h"

class CFqCoThemeMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoThemeMgr>,
                      public atl::IDispatchImpl<IFqThemeMgr, &IID_IFqThemeMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoThemeMgr)
        COM_INTERFACE_ENTRY(IFqThemeMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CFqCoThemeMgr();
    ~CFqCoThemeMgr();

    STDMETHOD(ParseThemeGroup)(BSTR path, BSTR defaultNamespace) override;
    STDMETHOD(GetThemeValue)(BSTR path, BSTR *value) override;
    STDMETHOD(Subscribe)(BSTR path, IFqThemeValueListener *listener) override;
    STDMETHOD(Unsubscribe)(BSTR path, IFqThemeValueListener *listener) override;
    STDMETHOD(UnsubscribeAll)(IFqThemeValueListener *listener) override;
    STDMETHOD(ClearSubscriptions)(BSTR path) override;
    STDMETHOD(Reserved)() override;

    // The node a dotted path names from the root (empty pieces skipped); null when a piece is missing
    // or the path is empty.
    CFqThemeNode *Resolve(LPCWSTR path) const;

private:
    typedef std::multimap<std::wstring, atl::CComPtr<IFqThemeValueListener>> Subscriptions;

    HRESULT ReadGroup(LPCWSTR file, IXMLDOMNode *group, CFqThemeNode *space, const std::wstring &spacePath);
    HRESULT ReadValue(LPCWSTR file, IXMLDOMNode *value, CFqThemeNode *group, const std::wstring &groupPath);
    // Tells every listener whose path resolves to the node.
    void Announce(const CFqThemeNode *node, const std::wstring &name);

    CFqThemeNode m_root;
    Subscriptions m_subscriptions;
};

namespace Util {
namespace Fq {

// The theme manager service with a reference; FALSE and *out untouched when it cannot be had.
FQ_API BOOL GetThemeMgr(IFqThemeMgr **out);

} // namespace Fq
} // namespace Util
