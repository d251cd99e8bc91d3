/*
 * Hands scripts the player object that the bound element's IFqFlash returns.
 */
#include "CFqProxyFlash.h"

FQ_SCRIPT_PROXY(CFqProxyFlash, IFqProxyFlash);

#include "FqFlash.h"

STDMETHODIMP CFqProxyFlash::get_flash(VARIANT *value)
{
    if (!value)
        return E_POINTER;
    VariantClear(value);
    // Without a player the script sees null.
    atl::CComPtr<IDispatch> player;
    if (atl::CComPtr<IFqFlash> flash = ElementAs<IFqFlash>()) {
        player.KeepIfSucceeded(flash->get_flash(&player));
    }
    // Detach passes the reference on to the variant, whose receiver must release it.
    V_VT(value) = VT_DISPATCH;
    V_DISPATCH(value) = player.Detach();
    return S_OK;
}
