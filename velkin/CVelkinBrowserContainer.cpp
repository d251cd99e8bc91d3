/*
 * Hosts one control inside a client's window and acts as its site, frame, command target and
 * security manager. The expected order is CreateControl, Activate, any number of Resize calls,
 * then Close; after Close a new control can be created. During activation and later the control
 * calls back into the same object for its window, its rectangle and its permissions. The host set
 * by SetHost is told of script errors and asked whether a control may run.
 */
#include "CVelkinBrowserContainer.h"

#include <mshtmhst.h>
#include <string.h>


namespace {

// The command group in which the browser asks its host about script errors (no library defines it here).
const GUID kDocHostCommandHandler = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

// The URL action that runs an ActiveX control; its context is the control's class id.
bool IsControlAction(DWORD action) { return action == URLACTION_ACTIVEX_RUN; }

} // namespace

HRESULT CVelkinBrowserContainer::Create(IVelkinContainer** container)
{
    if (!container) return E_POINTER;
    *container = nullptr;
    atl::CComObject<CVelkinBrowserContainer>* made = nullptr;
    HRESULT hr = atl::CComObject<CVelkinBrowserContainer>::CreateInstance(&made);
    if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    *container = made;
    // The caller's reference; the new object is handed over without one of its own.
    made->AddRef();
    return S_OK;
}

// Close does nothing if the control is already gone. The host is released after it, so a question
// the control asks while closing can still reach the host.
void CVelkinBrowserContainer::FinalRelease()
{
    Close();
    m_host = nullptr;
}

// Holds one control at a time; a second call before Close gives E_UNEXPECTED. The rectangle is
// copied, so the caller's need not outlive the call. m_control is set only once the control has
// accepted its site, so after a failure the call can be tried again.
STDMETHODIMP CVelkinBrowserContainer::CreateControl(HWND parent, const RECT* position, REFCLSID clsid)
{
    if (!position || !IsWindow(parent)) return E_INVALIDARG;
    if (m_control) return E_UNEXPECTED;
    m_parent = parent;
    m_position = *position;
    atl::CComPtr<IOleObject> control;
    HRESULT hr = control.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr) || !control) return FAILED(hr) ? hr : E_FAIL;
    hr = control->SetClientSite(static_cast<IOleClientSite*>(this));
    if (FAILED(hr)) return hr;
    m_control = control;
    return S_OK;
}

STDMETHODIMP CVelkinBrowserContainer::Activate()
{
    if (!m_control) return E_FAIL;
    HRESULT hr = m_control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0,
                                   m_parent, &m_position);
    // Tells Close whether there is an in-place activation to undo.
    if (SUCCEEDED(hr)) m_active = true;
    return hr;
}

STDMETHODIMP CVelkinBrowserContainer::GetControl(IUnknown** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    if (!m_control) return E_FAIL;
    atl::CComPtr<IUnknown> identity;
    // Asking for IUnknown gives the control's COM identity, the pointer to compare when testing
    // for the same object. Detach passes the reference on to the caller.
    HRESULT hr = identity.QueryFrom(m_control);
    *control = identity.Detach();
    return hr;
}

// The control's own window, unlike GetWindow, which answers the control with the parent it sits
// in.
STDMETHODIMP CVelkinBrowserContainer::GetControlWindow(HWND* window)
{
    if (!window) return E_POINTER;
    *window = nullptr;
    atl::CComQIPtr<IOleInPlaceObject> inPlace(m_control);
    if (!inPlace) return E_FAIL;
    return inPlace->GetWindow(window);
}

STDMETHODIMP CVelkinBrowserContainer::Resize(const RECT* position)
{
    if (!position) return E_POINTER;
    // Stored before the control is asked, so a size set between CreateControl and Activate is used
    // by the activation even if this call fails.
    m_position = *position;
    atl::CComQIPtr<IOleInPlaceObject> inPlace(m_control);
    if (!inPlace) return E_FAIL;
    // The same rectangle serves as position and clip, so no part of the control is cut off.
    return inPlace->SetObjectRects(&m_position, &m_position);
}

// m_control is cleared first, so a call that comes back in while the control shuts down finds none
// and gets S_FALSE. The local pointer keeps the control alive through the remaining steps.
STDMETHODIMP CVelkinBrowserContainer::Close()
{
    if (!m_control) return S_FALSE;
    atl::CComPtr<IOleObject> control = m_control;
    m_control = nullptr;
    if (m_active) {
        atl::CComQIPtr<IOleInPlaceObject> inPlace(control);
        if (inPlace) inPlace->InPlaceDeactivate();
        m_active = false;
    }
    HRESULT hr = control->Close(OLECLOSE_NOSAVE);
    // Container and control refer to each other; taking the site away breaks that cycle.
    control->SetClientSite(nullptr);
    return hr;
}

// Replaces the former host. With null, script errors are still answered but reported to no one,
// and requests to run a control are refused.
STDMETHODIMP CVelkinBrowserContainer::SetHost(IVelkinContainerHost* host)
{
    m_host = host;
    return S_OK;
}

STDMETHODIMP CVelkinBrowserContainer::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CVelkinBrowserContainer::GetContainer(IOleContainer** container)
{
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CVelkinBrowserContainer::GetWindow(HWND* window)
{
    if (!window) return E_POINTER;
    *window = m_parent;
    return m_parent ? S_OK : E_FAIL;
}

STDMETHODIMP CVelkinBrowserContainer::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                                       LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    if (frame) {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    if (doc) *doc = nullptr;
    if (position) *position = m_position;
    if (clip) *clip = m_position;
    if (info) {
        info->fMDIApp = FALSE;
        info->hwndFrame = m_parent;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}

// The control gets the rectangle it asks for, which also becomes the stored position.
STDMETHODIMP CVelkinBrowserContainer::OnPosRectChange(LPCRECT position)
{
    return position ? Resize(position) : E_POINTER;
}

STDMETHODIMP CVelkinBrowserContainer::QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*)
{
    return OLECMDERR_E_UNKNOWNGROUP;
}

STDMETHODIMP CVelkinBrowserContainer::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT* out)
{
    // Other commands of this group are answered like an unknown group, which leaves them to the
    // browser.
    if (group && IsEqualGUID(*group, kDocHostCommandHandler) && id == OLECMDID_SHOWSCRIPTERROR) {
        if (m_host) m_host->OnScriptError();
        if (out) {
            // Go on running the page's scripts; nothing is shown.
            VariantClear(out);
            out->vt = VT_BOOL;
            out->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    }
    return OLECMDERR_E_UNKNOWNGROUP;
}

STDMETHODIMP CVelkinBrowserContainer::QueryService(REFGUID service, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // This is how the browser comes to ask ProcessUrlAction here before it falls back on its zone
    // settings.
    if (IsEqualGUID(service, SID_SInternetSecurityManager)) return QueryInterface(riid, ppv);
    return E_NOINTERFACE;
}

bool CVelkinBrowserContainer::MayRunControl(REFCLSID clsid)
{
    BOOL allowed = FALSE;
    // Reset on failure too, since a failing host may already have written to the variable.
    if (!m_host || FAILED(m_host->CheckPermitActiveX(clsid, &allowed))) allowed = FALSE;
    return allowed != FALSE;
}

STDMETHODIMP CVelkinBrowserContainer::ProcessUrlAction(LPCWSTR, DWORD action, BYTE* policy, DWORD cbPolicy,
                                                       BYTE* context, DWORD cbContext, DWORD, DWORD)
{
    if (!IsControlAction(action)) return INET_E_DEFAULT_ACTION;
    // A request that names no control is asked about as GUID_NULL: the host refuses it while its check
    // is on.
    CLSID clsid = GUID_NULL;
    // Only a context of exactly 16 bytes is taken as a class id; with any other size clsid stays
    // GUID_NULL. The copy avoids assuming that the buffer is aligned.
    if (context && cbContext == sizeof(CLSID)) memcpy(&clsid, context, sizeof(clsid));
    // What the lists let through is still the zone's to decide: this container only ever forbids.
    if (MayRunControl(clsid)) return INET_E_DEFAULT_ACTION;
    // The policy is written only when the buffer holds at least 4 bytes; the S_FALSE below refuses
    // the action either way.
    if (policy && cbPolicy >= sizeof(DWORD)) {
        const DWORD disallow = URLPOLICY_DISALLOW;
        memcpy(policy, &disallow, sizeof(disallow));
    }
    return S_FALSE;
}
