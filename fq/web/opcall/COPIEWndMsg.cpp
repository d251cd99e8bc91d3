#include "COPIEWndMsg.h"

#include <string.h>

#include "runtime/FqComClass.h"

FQ_COM_CLASS(COPIEWndMsg, IJvOPCallObject);

STDMETHODIMP COPIEWndMsg::OnCall(LPCWSTR name, int count, VARIANT *a)
{
    if (!name)
        return E_FAIL;
    if (wcscmp(name, L"Release") == 0)
        return Dropped();
    if (wcscmp(name, L"OnWndMsg") != 0 || count != 4 || !a)
        return E_FAIL;
    // Numbers only: the key filter of the element looks at what they say, never where they point.
    if (a[0].vt != VT_UINT || a[1].vt != VT_UINT || a[2].vt != VT_UINT)
        return E_INVALIDARG;
    INT spare = FALSE;
    INT *handled = a[3].vt == (VT_BYREF | VT_INT) && a[3].pintVal ? a[3].pintVal : &spare;
    if (m_owner)
        m_owner->OnPageWindowMessage(a[0].uintVal, WPARAM(a[1].uintVal), LPARAM(a[2].uintVal), handled);
    return S_OK;
}
