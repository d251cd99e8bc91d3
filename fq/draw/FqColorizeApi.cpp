/*
 * Keeps the user's and the skin's colorize triples in the CFqColorizeRegistry singleton and shifts
 * colours by them. Both setters store first and then go through OnColorizeChanged, so a listener
 * that reads the triples back sees the new values. The listener functions ask IsGone before they
 * touch the registry and answer E_FAIL once it is gone.
 */
#include "FqColorizeApi.h"

#include "pentrix/Pentrix.h"

#include "CFqColorizeRegistry.h"
#include "runtime/FqDrawSupport.h"

namespace Util {
namespace Fq {

void SetColorizeInfo(double hue, double saturation, double lightness)
{
    CFqColorizeRegistry::Instance().SetUser(hue, saturation, lightness);
    OnColorizeChanged();
}

void GetColorizeInfo(double &hue, double &saturation, double &lightness)
{
    CFqColorizeRegistry::Triple t = CFqColorizeRegistry::Instance().GetUser();
    hue = t.hue;
    saturation = t.saturation;
    lightness = t.lightness;
}

void SetSkinColorizeInfo(double hue, double saturation, double lightness)
{
    CFqColorizeRegistry::Instance().SetSkin(hue, saturation, lightness);
    OnColorizeChanged();
}

void GetSkinColorizeInfo(double &hue, double &saturation, double &lightness)
{
    CFqColorizeRegistry::Triple t = CFqColorizeRegistry::Instance().GetSkin();
    hue = t.hue;
    saturation = t.saturation;
    lightness = t.lightness;
}

COLORREF Colorize(COLORREF color, double hue, double saturation, double lightness)
{
    // The top byte of the COLORREF is masked off and replaced with full alpha, and red and blue
    // trade places: pure red 0x000000FF goes in as 0xFFFF0000.
    DWORD argb = 0xFF000000u | SwapRedBlue(color & 0x00FFFFFFu);
    DWORD shifted = xARGBColorize(argb, hue, saturation, lightness);
    return SwapRedBlue(shifted) & 0x00FFFFFFu;
}

COLORREF Colorize(COLORREF color, BOOL userOnly)
{
    CFqColorizeRegistry &registry = CFqColorizeRegistry::Instance();
    if (!userOnly) {
        CFqColorizeRegistry::Triple skin = registry.GetSkin();
        color = Colorize(color, skin.hue, skin.saturation, skin.lightness);
    }
    // The user triple is applied to the result of the skin shift, not to the colour passed in.
    CFqColorizeRegistry::Triple user = registry.GetUser();
    return Colorize(color, user.hue, user.saturation, user.lightness);
}

HRESULT AddColorizeListener(IFqColorizeListener *listener)
{
    if (CFqColorizeRegistry::IsGone())
        return E_FAIL;
    return CFqColorizeRegistry::Instance().AddListener(listener);
}

HRESULT DelColorizeListener(IFqColorizeListener *listener)
{
    if (CFqColorizeRegistry::IsGone())
        return E_FAIL;
    return CFqColorizeRegistry::Instance().RemoveListener(listener);
}

HRESULT OnColorizeChanged()
{
    if (CFqColorizeRegistry::IsGone())
        return E_FAIL;
    return CFqColorizeRegistry::Instance().NotifyAll();
}

} // namespace Fq
} // namespace Util
