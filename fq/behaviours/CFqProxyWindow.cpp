/*
 * Gives scripts the minimum size and topmost flag of the bound element's IFqWin. Without such an
 * element the getters answer 0 or false and the setters do nothing, still with S_OK.
 */
#include "CFqProxyWindow.h"

FQ_SCRIPT_PROXY(CFqProxyWindow, IFqProxyWindow);

#include "FqWin.h"

// Reads both sizes in one call and picks one: for a minimum of 200 by 100, false gives 200 and
// true gives 100.
HRESULT CFqProxyWindow::MinSizeField(long *value, bool height)
{
    if (!value)
        return E_POINTER;
    int cx = 0;
    int cy = 0;
    if (atl::CComPtr<IFqWin> win = ElementAs<IFqWin>())
        win->get_minSize(&cx, &cy);
    *value = height ? cy : cx;
    return S_OK;
}

STDMETHODIMP CFqProxyWindow::get_minWidth(long *value) { return MinSizeField(value, false); }

STDMETHODIMP CFqProxyWindow::get_minHeight(long *value) { return MinSizeField(value, true); }

STDMETHODIMP CFqProxyWindow::put_minSize(long cx, long cy)
{
    if (atl::CComPtr<IFqWin> win = ElementAs<IFqWin>())
        win->put_minSize(cx, cy);
    return S_OK;
}

STDMETHODIMP CFqProxyWindow::get_topmost(VARIANT_BOOL *value)
{
    if (!value)
        return E_POINTER;
    BOOL topmost = FALSE;
    if (atl::CComPtr<IFqWin> win = ElementAs<IFqWin>())
        win->get_topmost(&topmost);
    *value = FqToVariantBool(topmost);
    return S_OK;
}

STDMETHODIMP CFqProxyWindow::put_topmost(VARIANT_BOOL value)
{
    if (atl::CComPtr<IFqWin> win = ElementAs<IFqWin>())
        win->put_topmost(FqFromVariantBool(value));
    return S_OK;
}
