/*
 * Connects native windows' scroll bars to the drawing kit and paints them from textures read out
 * of a configuration node. Construction attaches an element that feeds attribute nodes to
 * ReadSkinConfig, then installs the scroll function hooks; AddWindow works only once those hooks
 * are in. When the kit paints, it calls the newest service's callback, which forwards to
 * OnCustomDraw, where the bar, part and state choose the textures. The list of drawing services is
 * shared by every instance, so teardown has to hand the kit's callback on before the hooks go.
 */
#include "CJvWinSBService.h"

#include <algorithm>
#include <vector>

#include "atl/ComObject.h"
#include "fq/FqElementApi.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"

#include "CFqCoWinSBElement.h"
#include "FqScrollBarApiHooks.h"

FQ_COM_CLASS(CJvWinSBService, IJvWinSBService);

namespace {

// Indexed by Texture, so the names must stay in the enum's order: entry 6 is BkgVert and has to be
// "bkgVert".
const wchar_t *const kTextureNames[CJvWinSBService::TextureCount] = {
    L"arrowUpNormal", L"arrowUpHover", L"arrowUpDown",
    L"arrowDownNormal", L"arrowDownHover", L"arrowDownDown",
    L"bkgVert", L"barVertNormal", L"barVertHover", L"barVertDown",
    L"arrowLeftNormal", L"arrowLeftHover", L"arrowLeftDown",
    L"arrowRightNormal", L"arrowRightHover", L"arrowRightDown",
    L"barHorzNormal", L"barHorzHover", L"barHorzDown",
    L"bkgHorz", L"bkgCross",
};

// The order in which the skin's attributes are read.
const CJvWinSBService::Texture kReadOrder[CJvWinSBService::TextureCount] = {
    CJvWinSBService::ArrowUpNormal, CJvWinSBService::ArrowUpHover, CJvWinSBService::ArrowUpDown,
    CJvWinSBService::ArrowDownNormal, CJvWinSBService::ArrowDownHover, CJvWinSBService::ArrowDownDown,
    CJvWinSBService::BarVertNormal, CJvWinSBService::BarVertHover, CJvWinSBService::BarVertDown,
    CJvWinSBService::BkgVert,
    CJvWinSBService::ArrowLeftNormal, CJvWinSBService::ArrowLeftHover, CJvWinSBService::ArrowLeftDown,
    CJvWinSBService::ArrowRightNormal, CJvWinSBService::ArrowRightHover, CJvWinSBService::ArrowRightDown,
    CJvWinSBService::BarHorzNormal, CJvWinSBService::BarHorzHover, CJvWinSBService::BarHorzDown,
    CJvWinSBService::BkgHorz, CJvWinSBService::BkgCross,
};

const int kBothBars = SB_BOTH;

// The services whose window set holds the patched functions, oldest first; the kit draws through the
// newest one's callback.
std::vector<CJvWinSBDrawCallback *> &DrawingServices()
{
    // Holds bare pointers to callbacks embedded in their services, so a service must take its
    // entry out before it is destroyed.
    static std::vector<CJvWinSBDrawCallback *> services;
    return services;
}

void UpdateKitCallback()
{
    std::vector<CJvWinSBDrawCallback *> &services = DrawingServices();
    CoolSB_SetDrawCallback(services.empty() ? nullptr : services.back());
}

// Normal, hover or down of a three-state texture group by the part's state.
int ByState(int normal, UINT state)
{
    // Relies on each group's normal, hover and down values being adjacent in the enum: a pressed
    // up arrow gives ArrowUpNormal (0) + 2 = ArrowUpDown. Any other state falls back to the normal
    // texture.
    if (state == kCoolSBStatePressed)
        return normal + 2;
    if (state == kCoolSBStateHot)
        return normal + 1;
    return normal;
}

} // namespace

LRESULT CJvWinSBDrawCallback::OnCustomDraw(int code, CoolSBCustomDraw *record)
{
    return m_service->OnCustomDraw(code, record);
}

CJvWinSBService::CJvWinSBService()
    : m_setInitialised(false), m_hooksInstalled(false), m_barWidth(kDefaultBarSize), m_barHeight(kDefaultBarSize),
      m_callback(this)
{
}

// A failure to create the element does not fail the service: it carries on without textures and
// with the default bar size.
HRESULT CJvWinSBService::FinalConstruct()
{
    atl::CComObject<CFqCoWinSBElement> *element = nullptr;
    if (SUCCEEDED(atl::CComObject<CFqCoWinSBElement>::CreateInstance(&element)) && element) {
        m_element = element;
        // The service lives until Fq stops: what it holds is no window's leak.
        Util::Fq::KeepElementForProcess(m_element, TRUE);
        // The skin is set before attaching, because ParseAttributes passes nothing on while the
        // element has no skin.
        m_element->SetSkin(static_cast<IJvWinSBSkin *>(this));
        m_element->AttachTo(nullptr, nullptr);
    }
    InitWindowSet();
    return S_OK;
}

void CJvWinSBService::FinalRelease()
{
    if (m_element) {
        m_element->Detach();
        // The element only borrows the skin pointer and could outlive this object through another
        // reference, so the pointer is cleared before ours is dropped.
        m_element->SetSkin(nullptr);
        Util::Fq::KeepElementForProcess(m_element, FALSE);
        m_element = nullptr;
    }
    for (int which = 0; which < TextureCount; ++which)
        SetTexture(static_cast<Texture>(which), nullptr);
    DestroyWindowSet();
}

void CJvWinSBService::InitWindowSet()
{
    if (m_setInitialised)
        return;
    // Set even when the hooks then fail to install, so a failed attempt is not repeated; AddWindow
    // answers E_FAIL from then on.
    m_setInitialised = true;
    m_hooksInstalled = InstallScrollBarApiHooks() == 1;
    if (m_hooksInstalled) {
        DrawingServices().push_back(&m_callback);
        UpdateKitCallback();
    }
}

void CJvWinSBService::DestroyWindowSet()
{
    if (!m_setInitialised)
        return;
    m_setInitialised = false;
    if (!m_hooksInstalled)
        return;
    // Windows are given back to the system while the hooks and the callback are still in place.
    for (HWND window : m_windows)
        CoolSB_Uninitialize(window);
    m_windows.clear();
    std::vector<CJvWinSBDrawCallback *> &services = DrawingServices();
    // Any position may leave, not just the newest. With services A and B, releasing B makes A the
    // painter again, while releasing A leaves B painting. The kit's shared resources go only with
    // the last one.
    services.erase(std::remove(services.begin(), services.end(), &m_callback), services.end());
    UpdateKitCallback();
    if (services.empty())
        CoolSB_ReleaseResources();
    RemoveScrollBarApiHooks();
    m_hooksInstalled = false;
}

STDMETHODIMP CJvWinSBService::SetCoreName(LPCWSTR) { return S_OK; }

void CJvWinSBService::SetTexture(Texture which, IFqTexture *texture)
{
    // The old texture is unmarked before the assignment can release it. Setting the same texture
    // again stays balanced, one unmark and one mark.
    Util::Fq::KeepElementForProcess(m_textures[which], FALSE);
    m_textures[which] = texture;
    Util::Fq::KeepElementForProcess(m_textures[which], TRUE);
}

void CJvWinSBService::ApplySizes(HWND window)
{
    CoolSB_SetSize(window, kBothBars, m_barHeight, m_barWidth);
    // The shortest thumb is the larger of the two sizes for both bars: width 15 and height 20 give
    // 20.
    CoolSB_SetMinThumbSize(window, kBothBars, static_cast<UINT>(std::max(m_barWidth, m_barHeight)));
}

STDMETHODIMP CJvWinSBService::AddWindow(HWND window)
{
    // A window already recorded is refused, so the kit is never initialised twice for one entry.
    if (!m_hooksInstalled || m_windows.count(window))
        return E_FAIL;
    // A window the kit refused is not kept: its bars stay the system's, and a later AddWindow may try
    // again.
    if (!CoolSB_Initialize(window, 0))
        return E_FAIL;
    m_windows.insert(window);
    CoolSB_SetStyle(window, kBothBars, kCoolSBStyleFlat);
    ApplySizes(window);
    return S_OK;
}

STDMETHODIMP CJvWinSBService::RemoveWindow(HWND window)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end())
        return E_FAIL;
    m_windows.erase(found);
    CoolSB_Uninitialize(window);
    return S_OK;
}

STDMETHODIMP CJvWinSBService::ReadSkinConfig(IJvData *config)
{
    if (!config)
        return S_FALSE;
    FqAttributeReader read(config);
    for (Texture which : kReadOrder) {
        // An attribute that yields no texture leaves the earlier one in place.
        read.Draw(kTextureNames[which], [&](IFqDraw *draw) {
            atl::CComPtr<IFqTexture> texture;
            if (SUCCEEDED(texture.QueryFrom(draw)) && texture)
                SetTexture(which, texture);
        });
    }
    bool changed = read.Int(L"scrollBarWidth", m_barWidth);
    // The |= makes sure the height is read even when the width has already changed.
    changed |= read.Int(L"scrollBarHeight", m_barHeight);
    if (changed) {
        // The set can still hold windows destroyed without RemoveWindow, so those are passed over.
        for (HWND window : m_windows)
            if (IsWindow(window))
                ApplySizes(window);
    }
    return S_OK;
}

LRESULT CJvWinSBService::OnCustomDraw(int, CoolSBCustomDraw *record)
{
    if (!record)
        return 0;
    // The pre-paint stage draws nothing and needs no canvas.
    if (record->stage == kCoolSBStagePrePaint)
        return kCoolSBSkipDefault;
    HPCANVAS canvas = CreateCanvasFromDC(record->dc);
    if (!canvas)
        return 0;
    // Two layers, painted in order, with -1 for none. Arrows go over the track background: a
    // hovered left arrow draws BkgHorz, then ArrowLeftNormal + 1. Other parts use the second layer
    // alone.
    int first = -1, second = -1;
    switch (record->bar) {
    case SB_VERT:
        switch (record->part) {
        case kCoolSBPartFirstArrow: first = BkgVert; second = ByState(ArrowUpNormal, record->state); break;
        case kCoolSBPartSecondArrow: first = BkgVert; second = ByState(ArrowDownNormal, record->state); break;
        case kCoolSBPartTrackBefore:
        case kCoolSBPartTrackAfter: second = BkgVert; break;
        case kCoolSBPartThumb: second = ByState(BarVertNormal, record->state); break;
        default: break;
        }
        break;
    case SB_HORZ:
        switch (record->part) {
        case kCoolSBPartFirstArrow: first = BkgHorz; second = ByState(ArrowLeftNormal, record->state); break;
        case kCoolSBPartSecondArrow: first = BkgHorz; second = ByState(ArrowRightNormal, record->state); break;
        case kCoolSBPartTrackBefore:
        case kCoolSBPartTrackAfter: second = BkgHorz; break;
        case kCoolSBPartThumb: second = ByState(BarHorzNormal, record->state); break;
        default: break;
        }
        break;
    case kCoolSBCorner:
        second = BkgCross;
        break;
    default:
        // This early return has to free the canvas itself.
        DeleteCanvas(canvas);
        return 0;
    }
    // A missing texture is skipped, yet the result still tells the kit to leave out its own
    // drawing.
    for (int which : {first, second})
        if (which >= 0 && m_textures[which])
            m_textures[which]->Draw(static_cast<UINT_PTR>(canvas), &record->rect);
    DeleteCanvas(canvas);
    return kCoolSBSkipDefault;
}

namespace Util {
namespace Fq {
BOOL GetWinSBService(IJvWinSBService **out)
{
    return GetServiceForGetter(IID_IJvWinSBService, reinterpret_cast<void **>(out));
}
} // namespace Fq
} // namespace Util
