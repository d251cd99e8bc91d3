/*
 * Keeps two colour shifts, the user's and the skin's, and applies them to colours. Each setter
 * clamps and stores its values, then notifies the colorize listeners and repaints the windows, so
 * both already see the new shift. The listener and skin functions forward to two services fetched
 * through GetServiceForGetter, which makes them at first use.
 */
#include "fq/FqSkinApi.h"

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"

#include "FqDrawSupport.h"
#include "FqRegistry.h"

namespace {

struct Triple {
    double hue;
    double saturation;
    double lightness;
};

// Plain values for the life of the module.
Triple g_user = {0, 0, 0};
// Kept apart from the user's shift so that either can change without losing the other.
Triple g_skin = {0, 0, 0};

const double kTripleLimit = 1.0;
const DWORD kOpaqueAlpha = 0xFF000000u;
const DWORD kColorBits = 0x00FFFFFFu;

// Limits a value to -1 through 1: 1.5 becomes 1, -3 becomes -1 and 0.25 stays.
double Clamp(double value)
{
    if (value > kTripleLimit)
        return kTripleLimit;
    if (value < -kTripleLimit)
        return -kTripleLimit;
    return value;
}

Triple Clamped(double hue, double saturation, double lightness)
{
    return Triple{Clamp(hue), Clamp(saturation), Clamp(lightness)};
}

void Read(const Triple &t, double &hue, double &saturation, double &lightness)
{
    hue = t.hue;
    saturation = t.saturation;
    lightness = t.lightness;
}

// Listeners first, then every window paints with the new colours.
void TellColorizeChanged()
{
    // The result is ignored on purpose of order: the windows are repainted even when no listener
    // could be told.
    Util::Fq::OnColorizeChanged();
    atl::CComPtr<IFqbaseMgr> manager;
    if (Util::Fq::GetFqbaseMgr(&manager) && manager)
        manager->RepaintAllWindows();
}

} // namespace

namespace Util {
namespace Fq {

void SetColorizeInfo(double hue, double saturation, double lightness)
{
    g_user = Clamped(hue, saturation, lightness);
    TellColorizeChanged();
}

void GetColorizeInfo(double &hue, double &saturation, double &lightness) { Read(g_user, hue, saturation, lightness); }

void SetSkinColorizeInfo(double hue, double saturation, double lightness)
{
    g_skin = Clamped(hue, saturation, lightness);
    TellColorizeChanged();
}

void GetSkinColorizeInfo(double &hue, double &saturation, double &lightness)
{
    Read(g_skin, hue, saturation, lightness);
}

COLORREF Colorize(COLORREF color, double hue, double saturation, double lightness)
{
    // A COLORREF holds red in its low byte, while the ARGB value holds blue there. 0x00112233
    // becomes 0xFF332211 for the shift; afterwards the bytes are swapped back and the alpha is
    // masked off.
    DWORD argb = kOpaqueAlpha | SwapRedBlue(color & kColorBits);
    DWORD shifted = xARGBColorize(argb, hue, saturation, lightness);
    return SwapRedBlue(shifted) & kColorBits;
}

// The skin's shift comes first and the user's works on its result, so the order affects the
// colour. With userOnly the skin's shift is left out.
COLORREF Colorize(COLORREF color, BOOL userOnly)
{
    if (!userOnly)
        color = Colorize(color, g_skin.hue, g_skin.saturation, g_skin.lightness);
    return Colorize(color, g_user.hue, g_user.saturation, g_user.lightness);
}

BOOL GetColorizeSupporter(IFqColorizeSupporter **out)
{
    return GetServiceForGetter(IID_IFqColorizeSupporter, reinterpret_cast<void **>(out));
}

BOOL GetSkinMgr(IFqSkinMgr **out) { return GetServiceForGetter(IID_IFqSkinMgr, reinterpret_cast<void **>(out)); }

HRESULT AddColorizeListener(IFqColorizeListener *listener)
{
    // Tested before the look-up, so a null listener does not cause the service to be made.
    if (!listener)
        return E_FAIL;
    atl::CComPtr<IFqColorizeSupporter> supporter;
    if (!GetColorizeSupporter(&supporter) || !supporter)
        return E_FAIL;
    return supporter->AddListener(listener);
}

HRESULT DelColorizeListener(IFqColorizeListener *listener)
{
    if (!listener)
        return E_FAIL;
    atl::CComPtr<IFqColorizeSupporter> supporter;
    if (!GetColorizeSupporter(&supporter) || !supporter)
        return E_FAIL;
    return supporter->RemoveListener(listener);
}

HRESULT OnColorizeChanged()
{
    atl::CComPtr<IFqColorizeSupporter> supporter;
    if (!GetColorizeSupporter(&supporter) || !supporter)
        return E_FAIL;
    return supporter->NotifyAll();
}

// Skin listeners are held by the skin manager, not by the colorize supporter.
HRESULT AddSkinChangeListener(IFqSkinChangeListener *listener)
{
    if (!listener)
        return E_FAIL;
    atl::CComPtr<IFqSkinMgr> manager;
    if (!GetSkinMgr(&manager) || !manager)
        return E_FAIL;
    return manager->AddListener(listener);
}

HRESULT DelSkinChangeListener(IFqSkinChangeListener *listener)
{
    if (!listener)
        return E_FAIL;
    atl::CComPtr<IFqSkinMgr> manager;
    if (!GetSkinMgr(&manager) || !manager)
        return E_FAIL;
    return manager->RemoveListener(listener);
}

BOOL ChangeSkin(LPCWSTR path)
{
    atl::CComPtr<IFqSkinMgr> manager;
    if (!GetSkinMgr(&manager) || !manager)
        return FALSE;
    // A null path is handed to the skin manager as an empty string; a string that could not be
    // allocated ends in FALSE.
    atl::CComBSTR folder(path ? path : L"");
    if (!folder.m_str)
        return FALSE;
    return SUCCEEDED(manager->LoadSkin(folder.m_str)) ? TRUE : FALSE;
}

} // namespace Fq
} // namespace Util
