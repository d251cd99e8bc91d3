#include "CFqWinMsgReceiver.h"

#include "fq/FqObjectApi.h"

const GUID kFqMessageRouteKey = {0x7900EE1F, 0xEB65, 0x4CAE, {0x97, 0xA9, 0xB9, 0x06, 0x5A, 0x97, 0xA3, 0x75}};
const IID IID_IFqWinMsgRoute = {0x3C4E6A2D, 0x9B1F, 0x4E57, {0x8D, 0x0A, 0x6F, 0x2B, 0x5C, 0x7E, 0x9A, 0x11}};

IFqWinMsgRoute *FqCreateWinMsgRoute()
{
    IUnknown *object = nullptr;
    if (FAILED(Util::Fq::CreateObject(kFqMessageRouteKey, IID_IFqWinMsgRoute, reinterpret_cast<void **>(&object))) ||
        !object)
        return nullptr;
    // The registry hands out the key's interface, a factory the one asked for: ask again either way.
    IFqWinMsgRoute *route = nullptr;
    if (FAILED(object->QueryInterface(IID_IFqWinMsgRoute, reinterpret_cast<void **>(&route))))
        route = nullptr;
    object->Release();
    return route;
}

CFqWinMsgReceiver::CFqWinMsgReceiver() : m_route(nullptr), m_owned(true), m_inFinal(false), m_dropRegistered(false) {}

CFqWinMsgReceiver::~CFqWinMsgReceiver()
{
    SetRoute(nullptr);
}

void CFqWinMsgReceiver::SetRoute(IFqWinMsgRoute *route)
{
    if (route)
        route->AddRef();
    IFqWinMsgRoute *old = m_route;
    m_route = route;
    if (old)
        old->Release();
}

HWND CFqWinMsgReceiver::GetLiveHwnd() const
{
    return m_hWnd && ::IsWindow(m_hWnd) ? m_hWnd : nullptr;
}

BOOL CFqWinMsgReceiver::HandleOnWinMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    LRESULT ignored = 0;
    return ProcessWindowMessage(m_hWnd, message, wParam, lParam, result ? *result : ignored, 0);
}

HRESULT CFqWinMsgReceiver::RegisterDropTarget(BOOL reg, IDropTarget *target)
{
    if (!m_hWnd)
        return E_FAIL;
    if (!reg) {
        if (!m_dropRegistered)
            return S_FALSE;
        m_dropRegistered = false;
        return ::RevokeDragDrop(m_hWnd);
    }
    if (m_dropRegistered || !target)
        return E_FAIL;
    HRESULT hr = ::RegisterDragDrop(m_hWnd, target);
    m_dropRegistered = SUCCEEDED(hr);
    return hr;
}

void CFqWinMsgReceiver::Abandon()
{
    m_owned = false;
    // Without a window (or inside the last message) nothing else will come to delete it.
    if (!m_inFinal && !m_hWnd)
        delete this;
}

BOOL CFqWinMsgReceiver::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                                             DWORD)
{
    // OLE holds the element through its drop target: let it go with the window.
    if (uMsg == WM_DESTROY && m_dropRegistered)
        RegisterDropTarget(FALSE, nullptr);
    IFqWinMsgRoute *route = m_route;
    if (!route)
        return FALSE;
    // A handler may drop the route (the element going away); keep it for the call.
    route->AddRef();
    BOOL handled = FALSE;
    LRESULT result = 0;
    route->HandleWinMsg(hWnd, uMsg, wParam, lParam, &result, &handled);
    route->Release();
    if (handled)
        lResult = result;
    return handled;
}

void CFqWinMsgReceiver::OnFinalMessage(HWND hWnd)
{
    m_inFinal = true;
    IFqWinMsgRoute *route = m_route;
    m_route = nullptr;
    if (route) {
        route->OnWindowDestroyed(hWnd);
        // May release the element, which abandons this receiver.
        route->Release();
    }
    m_inFinal = false;
    if (!m_owned)
        delete this;
}
