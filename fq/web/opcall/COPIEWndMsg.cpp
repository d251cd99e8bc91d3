#include "COPIEWndMsg.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(COPIEWndMsg, IJvOPCallObject);

STDMETHODIMP COPIEWndMsg::OnCall(LPCWSTR name, int count, VARIANT *a)
{
    return VelkinServeCall(this, kCalls, name, count, a);
}

HRESULT COPIEWndMsg::WindowMessage(VARIANT *a)
{
    // Numbers only: the key filter of the element looks at what they say, never where they point.
    if (a[0].vt != VT_UINT || a[1].vt != VT_UINT || a[2].vt != VT_UINT)
        return E_INVALIDARG;
    INT spare = FALSE;
    INT *handled = a[3].vt == (VT_BYREF | VT_INT) && a[3].pintVal ? a[3].pintVal : &spare;
    if (m_owner)
        m_owner->OnPageWindowMessage(a[0].uintVal, WPARAM(a[1].uintVal), LPARAM(a[2].uintVal), handled);
    return S_OK;
}
