// The skinned scroll bars of native windows, one service per platform core. A native control hands
// its window over (AddWindow); the scroll-bar kit takes over the window's non-client bars, the patched
// user32 scroll functions send the control's own scroll calls to the kit, and this service paints
// every part of the bars with the textures of the configuration "winsbservice".
//
// The patched functions are counted per service: they stay while any service lives. The kit's one
// drawing callback is the newest living service's.
#pragma once

#include <set>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"
#include "coolsb/CoolScrollBar.h"
#include "fq/FqApi.h"

#include "FqDraw.h"
#include "FqProxyLib.h"
#include "FqWinSB.h"

class CJvWinSBService;

// The kit's drawing callback of one service.
class CJvWinSBDrawCallback : public ICoolSBDrawCallback {
public:
    explicit CJvWinSBDrawCallback(CJvWinSBService *service) : m_service(service) {}
    LRESULT OnCustomDraw(int code, CoolSBCustomDraw *record) override;

private:
    CJvWinSBService *m_service; // the service embeds this object
};

class CJvWinSBService
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CJvWinSBService>,
      public atl::IDispatchImpl<IFqCoreBoundService, &IID_IFqCoreBoundService, &LIBID_FqProxyLib>,
      public IJvWinSBService,
      public IJvWinSBSkin {
public:
    // The textures in field order.
    enum Texture {
        ArrowUpNormal, ArrowUpHover, ArrowUpDown,
        ArrowDownNormal, ArrowDownHover, ArrowDownDown,
        BkgVert, BarVertNormal, BarVertHover, BarVertDown,
        ArrowLeftNormal, ArrowLeftHover, ArrowLeftDown,
        ArrowRightNormal, ArrowRightHover, ArrowRightDown,
        BarHorzNormal, BarHorzHover, BarHorzDown,
        BkgHorz, BkgCross,
        TextureCount
    };
    static constexpr int kDefaultBarSize = 15;

    BEGIN_COM_MAP(CJvWinSBService)
        COM_INTERFACE_ENTRY(IJvWinSBService)
        COM_INTERFACE_ENTRY(IJvWinSBSkin)
        COM_INTERFACE_ENTRY(IFqCoreBoundService)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CJvWinSBService();
    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(SetCoreName)(LPCWSTR coreName) override;
    STDMETHOD(AddWindow)(HWND window) override;
    STDMETHOD(RemoveWindow)(HWND window) override;
    STDMETHOD(ReadSkinConfig)(IJvData *config) override;

    // 4, or 0 when nothing could be drawn.
    LRESULT OnCustomDraw(int code, CoolSBCustomDraw *record);

    bool HooksInstalled() const { return m_hooksInstalled; }
    bool IsRecorded(HWND window) const { return m_windows.count(window) != 0; }
    int GetBarWidth() const { return m_barWidth; }
    int GetBarHeight() const { return m_barHeight; }
    IFqTexture *GetTexture(Texture which) const { return m_textures[which]; } // borrowed
    IFqWinSBElement *GetElement() const { return m_element; }                // borrowed
    CJvWinSBDrawCallback *GetDrawCallback() { return &m_callback; }

private:
    // Holds the texture (null for none) and marks it kept for the process in place of the old one.
    void SetTexture(Texture which, IFqTexture *texture);
    void ApplySizes(HWND window);
    void InitWindowSet();
    void DestroyWindowSet();

    atl::CComPtr<IFqTexture> m_textures[TextureCount];
    atl::CComPtr<IFqWinSBElement> m_element;
    bool m_setInitialised;
    bool m_hooksInstalled;
    std::set<HWND> m_windows;
    int m_barWidth;
    int m_barHeight;
    CJvWinSBDrawCallback m_callback;
};

namespace Util {
namespace Fq {
// The skinned scroll-bar service of the current core, with a reference; TRUE on success.
FQ_API BOOL GetWinSBService(IJvWinSBService **out);
} // namespace Fq
} // namespace Util
