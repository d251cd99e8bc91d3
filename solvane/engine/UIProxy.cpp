/*
 * Carries messages from any thread to the thread that owns a hidden window and dispatches them
 * there. Post sends a copy of the payload, with the sender's address as the key; WindowProc looks
 * up the handler and target under that key and frees the copy afterwards. A sender must call
 * RegisterSender before SetHandler, which refuses unknown senders. The first GetInstance call
 * creates the window, so the thread making it is the one that receives the messages.
 */
#include "UIProxy.h"

#include <memory>

IMPLEMENT_DYNAMIC(CUIInterfaceTypeInterface, CObject)

namespace {

CCriticalSection& ProxyLock()
{
    static CCriticalSection lock;
    return lock;
}

// The one instance of the process, made on first use; it goes at process end.
std::unique_ptr<CUIProxy>& Instance()
{
    static std::unique_ptr<CUIProxy> instance;
    return instance;
}

}  // namespace

CUIProxy::CUIProxy()
    : m_heap(nullptr), m_handlersByName(10), m_handlerBySender(10), m_targetBySender(10),
      m_ignored(L"CUIProxy::WindowProc")
{
}

CUIProxy::~CUIProxy()
{
    delete m_heap;
    m_heap = nullptr;
    DeleteSharedObjects<CUIInterfaceTypeInterface>(m_handlersByName);
    m_handlerBySender.RemoveAll();
    m_targetBySender.RemoveAll();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CUIProxy::CreateProxyWindow()
{
    if (!CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr))
        return FALSE;
    m_heap = new (std::nothrow) CProcessHeapMgr;
    return m_heap && m_heap->Init();
}

CUIProxy* CUIProxy::GetInstance()
{
    CSingleLock lock(&ProxyLock(), TRUE);
    std::unique_ptr<CUIProxy>& instance = Instance();
    if (!instance)
    {
        // The new proxy is held locally until its window and heap are ready; after a failure the
        // instance stays empty and the next call tries again.
        std::unique_ptr<CUIProxy> proxy(new (std::nothrow) CUIProxy);
        if (!proxy || !proxy->CreateProxyWindow())
            return nullptr;
        instance = std::move(proxy);
    }
    return instance.get();
}

BOOL CUIProxy::RegisterSender(CRuntimeClass* handlerClass, void* sender)
{
    CSingleLock lock(&ProxyLock(), TRUE);
    void* handler = FindOrCreateSharedObject<CUIInterfaceTypeInterface>(m_handlersByName, handlerClass,
                                                                        RUNTIME_CLASS(CUIInterfaceTypeInterface));
    if (!handler)
        return FALSE;
    // This map only borrows the handler; the destructor deletes it through m_handlersByName.
    m_handlerBySender.SetAt(sender, handler);
    return TRUE;
}

BOOL CUIProxy::SetHandler(void* sender, void* target)
{
    CSingleLock lock(&ProxyLock(), TRUE);
    void* handler = nullptr;
    if (!m_handlerBySender.Lookup(sender, handler))
        return FALSE;
    m_targetBySender.SetAt(sender, target);
    return TRUE;
}

BOOL CUIProxy::Post(UINT message, void* sender, const void* payload, SIZE_T length)
{
    CSingleLock lock(&ProxyLock(), TRUE);
    return PostPayloadCopy(m_hWnd, m_heap, message, WPARAM(sender), payload, length, TRUE);
}

LRESULT CUIProxy::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && m_ignored.OnTimer(wParam))
        return 0;
    if (message < WFM_FIRST_PRIVATE)
        return CWnd::WindowProc(message, wParam, lParam);
    const void* posted = nullptr;
    // A message whose payload is not accepted is noted and dropped before any lookup or free.
    if (!TakePostedPayload(m_heap, lParam, &posted))
    {
        m_ignored.Note(m_hWnd, message);
        return 0;
    }
    void* sender = reinterpret_cast<void*>(wParam);
    void* payload = const_cast<void*>(posted);
    void* handler = nullptr;
    void* target = nullptr;
    if (m_handlerBySender.Lookup(sender, handler) && handler && m_targetBySender.Lookup(sender, target))
    {
        CUIInterfaceTypeInterface* h = static_cast<CUIInterfaceTypeInterface*>(handler);
        // A target that fails the check counts as 101, the same as a refusal by the handler. Its
        // entry is then removed, and later messages from this sender are dropped until SetHandler
        // is called again.
        const int result = h->IsValidTarget(target) ? h->DispatchUIMessage(message, target, payload) : 101;
        if (result == 101)
            m_targetBySender.RemoveKey(sender);
    }
    // Runs whether or not a handler was found, so a dropped message does not leak its copy. A
    // handler must copy whatever it wants to keep.
    m_heap->Free(reinterpret_cast<void*>(lParam));
    return 1;
}
