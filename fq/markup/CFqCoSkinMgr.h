// The skin manager service: switches the skin at run time. A skin is a folder holding a
// "skin-config.xml" and the files it names; it is mounted as the platform core's skin root
// ("<core>skin:"), and every file a skin names is read only under that root.
//
// skin-config.xml (root element of any name; sections in document order, each applied every time):
//     <skin>
//       <info>...</info>                                       described only
//       <colorinfo color="RRGGBB" />  or  color="rgb(r,g,b)"   the skin colorize triple against the
//                                                              framework's base colour
//       <configs><config file="configs.xml"/></configs>        the config agents' skin configuration
//       <windows><xtml window="main" file="main.xtml|main"/></windows>   the xtml manager's skin table
//     </skin>
// A "file" is a path under the skin root: relative, or beginning with the root itself (what "%SKIN%"
// becomes). Any other root, a drive or ".." is refused with a log line. Images under "ReplaceTexture\"
// replace the textures' images of the same file name.
//
// One per process; window thread only, no lock.
#pragma once

#include <string>

#include <msxml2.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"
#include "jv/JvString.h"

#include "FqListenerList.h"
#include "FqProxyLib.h"

class CFqCoSkinMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoSkinMgr>,
                     public atl::IDispatchImpl<IFqSkinMgr, &IID_IFqSkinMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoSkinMgr)
        COM_INTERFACE_ENTRY(IFqSkinMgr)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSkinMgr)
    END_COM_MAP()

    CFqCoSkinMgr();

    STDMETHOD(LoadSkin)(BSTR path) override;
    STDMETHOD(GetReplaceTexture)(BSTR file, BSTR *out) override;
    STDMETHOD(AddListener)(IFqSkinChangeListener *listener) override;
    STDMETHOD(RemoveListener)(IFqSkinChangeListener *listener) override;

    size_t GetListenerCount() const { return m_listeners.GetCount(); }
    // The skin root of the platform core ("platformskin:").
    static std::wstring SkinRoot();
    // The path under root that a skin's "file" attribute names (a "|node" suffix kept); FALSE when it
    // leaves the root.
    static BOOL ToSkinPath(const std::wstring &root, LPCWSTR file, CJvStringW *out);

private:
    HRESULT Apply(const std::wstring &path, const std::wstring &root, BSTR core);
    void ApplyColorInfo(IXMLDOMNode *section);
    void ApplyConfigs(IXMLDOMNode *section, const std::wstring &root, BSTR core);
    void ApplyWindows(IXMLDOMNode *section, const std::wstring &root, BSTR core);
    // The section's "file" as a skin path; FALSE (logged) when absent or refused.
    BOOL SkinFileOf(IXMLDOMNode *entry, const std::wstring &root, CJvStringW *out);

    FqListenerList<IFqSkinChangeListener> m_listeners;
};
