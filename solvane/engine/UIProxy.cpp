#include "UIProxy.h"

IMPLEMENT_DYNAMIC(CUIInterfaceTypeInterface, CObject)

namespace {

CCriticalSection& ProxyLock()
{
    static CCriticalSection lock;
    return lock;
}

struct ProxyHolder
{
    CUIProxy* proxy = nullptr;
    ~ProxyHolder()
    {
        delete proxy;
        proxy = nullptr;
    }
};

ProxyHolder& Holder()
{
    static ProxyHolder holder;
    return holder;
}

}  // namespace

CUIProxy::CUIProxy() : m_heap(nullptr), m_handlersByName(10), m_handlerBySender(10), m_targetBySender(10) {}

CUIProxy::~CUIProxy()
{
    delete m_heap;
    m_heap = nullptr;
    for (POSITION pos = m_handlersByName.GetStartPosition(); pos;)
    {
        CString name;
        void* handler = nullptr;
        m_handlersByName.GetNextAssoc(pos, name, handler);
        delete static_cast<CUIInterfaceTypeInterface*>(handler);
    }
    m_handlersByName.RemoveAll();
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
    ProxyHolder& holder = Holder();
    if (!holder.proxy)
    {
        CUIProxy* proxy = new (std::nothrow) CUIProxy;
        if (!proxy)
            return nullptr;
        if (!proxy->CreateProxyWindow())
        {
            delete proxy;
            return nullptr;
        }
        holder.proxy = proxy;
    }
    return holder.proxy;
}

BOOL CUIProxy::RegisterSender(CRuntimeClass* handlerClass, void* sender)
{
    CSingleLock lock(&ProxyLock(), TRUE);
    if (!handlerClass || !handlerClass->m_lpszClassName)
        return FALSE;
    wchar_t name[31] = {};
    MultiByteToWideChar(CP_ACP, 0, handlerClass->m_lpszClassName, -1, name, 30);
    name[30] = 0;
    void* handler = nullptr;
    if (!m_handlersByName.Lookup(name, handler))
    {
        CObject* object = handlerClass->CreateObject();
        if (!object)
            return FALSE;
        if (!object->IsKindOf(RUNTIME_CLASS(CUIInterfaceTypeInterface)))
        {
            delete object;
            return FALSE;
        }
        handler = static_cast<CUIInterfaceTypeInterface*>(object);
        m_handlersByName.SetAt(name, handler);
    }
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
    if ((payload || length) && !IsAccessibleBlock(payload, length, TRUE))
        return FALSE;
    void* copy = nullptr;
    if (length && (!m_heap || !m_heap->Alloc(payload, length, &copy)))
        return FALSE;
    if (::PostMessageW(m_hWnd, message, WPARAM(sender), LPARAM(copy)))
        return TRUE;
    if (m_heap)
        m_heap->Free(copy);
    return FALSE;
}

LRESULT CUIProxy::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < 0x8000)
        return CWnd::WindowProc(message, wParam, lParam);
    void* sender = reinterpret_cast<void*>(wParam);
    void* payload = reinterpret_cast<void*>(lParam);
    void* handler = nullptr;
    void* target = nullptr;
    if (m_handlerBySender.Lookup(sender, handler) && handler && m_targetBySender.Lookup(sender, target))
    {
        CUIInterfaceTypeInterface* h = static_cast<CUIInterfaceTypeInterface*>(handler);
        const int result = h->IsValidTarget(target) ? h->DispatchUIMessage(message, target, payload) : 101;
        if (result == 101)
            m_targetBySender.RemoveKey(sender);
    }
    if (m_heap)
        m_heap->Free(payload);
    return 1;
}
