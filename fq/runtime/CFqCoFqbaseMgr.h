// The framework manager (one per platform core): applies the platform configuration's sections to the
// services that own them (typedef, theme and config files, the base colour, the window markup table)
// and keeps the framework's popup windows with the main and the active one.
#pragma once

#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"
#include "jv/JvString.h"

#include "FqProxyLib.h"
#include "FqFrameworkMgr.h"

class CFqCoFqbaseMgr
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoFqbaseMgr>,
      public atl::IDispatchImpl<IFqbaseMgr, &IID_IFqbaseMgr, &LIBID_FqProxyLib>,
      public atl::IDispatchImpl<IFqCoreBoundService, &IID_IFqCoreBoundService, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoFqbaseMgr)
        COM_INTERFACE_ENTRY(IFqbaseMgr)
        COM_INTERFACE_ENTRY(IFqCoreBoundService)
        COM_INTERFACE_ENTRY2(IDispatch, IFqbaseMgr)
    END_COM_MAP()

    CFqCoFqbaseMgr();
    void FinalRelease();

    STDMETHOD(SetSysResPath)(BSTR path) override;
    STDMETHOD(GetSysResPrefix)(BSTR *prefix) override;
    STDMETHOD(LoadPlatformConfig)(BSTR path) override;
    STDMETHOD(ParseConfig)(BSTR path, IJvData *config) override;
    STDMETHOD(GetBaseColor)(COLORREF *color) override;
    STDMETHOD(FindPopupByHwnd)(HWND hwnd, IFqPopupWin **popup) override;
    STDMETHOD(RepaintAllWindows)() override;
    STDMETHOD(AddPopup)(IFqPopupWin *popup) override;
    STDMETHOD(RemovePopup)(IFqPopupWin *popup) override;
    STDMETHOD(GetPopups)(IJvArray **popups) override;
    STDMETHOD(GetPopupAt)(int index, IFqPopupWin **popup) override;
    STDMETHOD(ForwardToActiveWindow)(int value) override;
    STDMETHOD(SetMainPopup)(IFqPopupWin *popup) override;
    STDMETHOD(SetActivePopup)(IFqPopupWin *popup) override;
    STDMETHOD(SetCoreName)(LPCWSTR coreName) override;

private:
    void ParseTypedefs(IJvData *config);
    void ParseThemes(IJvData *config);
    void ParseConfigs(IJvData *config);
    void ParseColorInfo(IJvData *config);
    void ParseWindows(IJvData *config);
    void NotifyPopupListeners(IFqPopupWin *popup, bool added);

    CJvBSTR m_coreName;
    COLORREF m_baseColor;
    std::vector<atl::CComPtr<IFqPopupWin>> m_popups;
    atl::CComPtr<IFqPopupWin> m_mainPopup;
    atl::CComPtr<IFqPopupWin> m_activePopup;
};
