/*
 * Carries workflow steps from any caller to their flow through a hidden window's message queue.
 * PostWorkFlowMessage copies the payload into a recorded heap block and posts its address in
 * lParam, with the flow in wParam. WindowProc accepts the message if the block is on record, finds
 * the driver registered for the flow, lets it call the matching flow method and then frees the
 * block. A flow must be registered before its messages arrive, or they are dropped.
 */
#include "WorkFlowEngine.h"

#include "EngineLog.h"

#include "mfc/MfcConvert.h"

IMPLEMENT_DYNAMIC(IWorkFlowDriverType, CObject)
IMPLEMENT_DYNCREATE(CWorkFlowCommonDriver, IWorkFlowDriverType)

BOOL IsAccessibleBlock(const void* p, SIZE_T length, BOOL write)
{
    if (!p)
        return FALSE;
    const BYTE* cur = static_cast<const BYTE*>(p);
    const BYTE* end = cur + length;
    // A length that wraps past the top of the address space would give an end below the start and
    // stop the loop after one region.
    if (end < cur)
        return FALSE;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // The body runs at least once, so even a zero length requires the page at p to be accessible.
    do
    {
        MEMORY_BASIC_INFORMATION info = {};
        if (!VirtualQuery(cur, &info, sizeof(info)) || info.State != MEM_COMMIT)
            return FALSE;
        // Guard and no-access bits are tested first: PAGE_GUARD is combined with an ordinary
        // protection value, which would pass the next test, yet touching the page raises an
        // exception.
        if (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))
            return FALSE;
        if (!(info.Protect & (write ? writable : readable)))
            return FALSE;
        // One query covers a whole run of pages with equal attributes, so the walk jumps to the
        // end of that region.
        cur = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    } while (cur < end);
    return TRUE;
}

int CWorkFlowCommonDriver::DispatchWorkFlowMessage(UINT message, IWorkFlowBase* flow, const void* payload)
{
    if (!flow)
        return WFR_NOTARGET;
    // 8 bytes are the two ints read below; without a payload both arguments stay 0.
    if (payload && !IsAccessibleBlock(payload, 8, FALSE))
        return WFR_BADPAYLOAD;
    int a = 0, b = 0;
    if (payload)
    {
        const int* args = static_cast<const int*>(payload);
        a = args[0];
        b = args[1];
    }
    switch (message)
    {
    case WFM_START: flow->Start(a, b); break;
    case WFM_NEXT: flow->Next(a, b); break;
    case WFM_RESULT: flow->OnResult(a, b); break;
    case WFM_CHILDEXIT: flow->OnChildExit(a, b); break;
    case WFM_EXIT: flow->Exit(a, b); break;
    default: return WFR_UNKNOWN;
    }
    return WFR_HANDLED;
}

BOOL CProcessHeapMgr::Init()
{
    m_heap = GetProcessHeap();
    return m_heap != nullptr;
}

BOOL CProcessHeapMgr::Alloc(const void* source, SIZE_T length, void** copy)
{
    if (copy)
        *copy = nullptr;
    if (!m_heap || !copy)
        return FALSE;
    void* p = HeapAlloc(m_heap, 0, length ? length : 1);
    if (!p)
        return FALSE;
    if (source && length)
        memcpy(p, source, length);
    {
        // The block is on record before its address is returned, so the receiver can recognise it
        // as soon as it is posted.
        CSingleLock lock(&m_lock, TRUE);
        m_blocks.SetAt(p, length);
    }
    *copy = p;
    return TRUE;
}

BOOL CProcessHeapMgr::IsOwnBlock(const void* p, SIZE_T* length)
{
    if (length)
        *length = 0;
    if (!p)
        return FALSE;
    CSingleLock lock(&m_lock, TRUE);
    SIZE_T held = 0;
    if (!m_blocks.Lookup(const_cast<void*>(p), held))
        return FALSE;
    if (length)
        *length = held;
    return TRUE;
}

void CProcessHeapMgr::Free(void* p)
{
    if (!p || !m_heap)
        return;
    {
        // Removing the record decides who frees: a second Free of the same pointer finds no entry
        // and returns. It also comes before HeapFree, because the heap may hand the address out
        // again at once and the new block's record must not be erased.
        CSingleLock lock(&m_lock, TRUE);
        if (!m_blocks.RemoveKey(p))
            return;
    }
    HeapFree(m_heap, 0, p);
}

BOOL PostPayloadCopy(HWND wnd, CProcessHeapMgr* heap, UINT message, WPARAM wParam, const void* payload,
                     SIZE_T length, BOOL write)
{
    // A null payload with length 0 skips the check and is posted as an empty one; null with a
    // length is refused.
    if ((payload || length) && !IsAccessibleBlock(payload, length, write))
        return FALSE;
    void* copy = nullptr;
    if (!heap || !heap->Alloc(payload, length, &copy))
        return FALSE;
    if (::PostMessageW(wnd, message, wParam, LPARAM(copy)))
        return TRUE;
    // No receiver will get the address after a failed post, so the copy is freed here.
    heap->Free(copy);
    return FALSE;
}

BOOL TakePostedPayload(CProcessHeapMgr* heap, LPARAM lParam, const void** payload)
{
    *payload = nullptr;
    SIZE_T length = 0;
    if (!heap || !heap->IsOwnBlock(reinterpret_cast<void*>(lParam), &length))
        return FALSE;
    // For an empty payload the pointer stays null, but the result is still TRUE and the caller
    // must free the block in lParam.
    if (length)
        *payload = reinterpret_cast<const void*>(lParam);
    return TRUE;
}

namespace {

// Owns the engine until the process ends.
struct EngineHolder
{
    CWorkFlowEngine* engine = nullptr;
    ~EngineHolder()
    {
        delete engine;
        engine = nullptr;
    }
};

EngineHolder& Holder()
{
    static EngineHolder holder;
    return holder;
}

}  // namespace

CWorkFlowEngine::CWorkFlowEngine()
    : m_heap(nullptr), m_driversByName(10), m_driversByFlow(10), m_ignored(L"CWorkFlowEngine::WindowProc")
{
}

CWorkFlowEngine::~CWorkFlowEngine()
{
    // The cleared pointer makes TakePostedPayload refuse a private message that arrives while the
    // window is being destroyed below.
    delete m_heap;
    m_heap = nullptr;
    // The name map owns the drivers; the flow map holds the same pointers without owning them and
    // is just emptied.
    DeleteSharedObjects<IWorkFlowDriverType>(m_driversByName);
    m_driversByFlow.RemoveAll();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CWorkFlowEngine::CreateEngineWindow()
{
    LPCWSTR cls = AfxRegisterWndClass(0);
    if (!CreateEx(WS_EX_TOOLWINDOW, cls, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr))
        return FALSE;
    m_heap = new (std::nothrow) CProcessHeapMgr;
    return m_heap && m_heap->Init();
}

CWorkFlowEngine* CWorkFlowEngine::GetInstance()
{
    EngineHolder& holder = Holder();
    if (!holder.engine)
    {
        CWorkFlowEngine* engine = new (std::nothrow) CWorkFlowEngine;
        if (!engine)
            return nullptr;
        if (!engine->CreateEngineWindow())
        {
            delete engine;
            return nullptr;
        }
        // The engine is stored only once its window and heap exist, so a failed start leaves the
        // holder empty and the next call tries again.
        holder.engine = engine;
    }
    return holder.engine;
}

BOOL CWorkFlowEngine::RegisterWorkFlow(CRuntimeClass* driverClass, IWorkFlowBase* flow)
{
    void* driver =
        FindOrCreateSharedObject<IWorkFlowDriverType>(m_driversByName, driverClass, RUNTIME_CLASS(IWorkFlowDriverType));
    if (!driver)
        return FALSE;
    // Flows registered with the same driver class share one driver object; registering a flow
    // again replaces its entry.
    m_driversByFlow.SetAt(flow, driver);
    return TRUE;
}

BOOL CWorkFlowEngine::PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length)
{
    return PostPayloadCopy(m_hWnd, m_heap, message, WPARAM(flow), payload, length, FALSE);
}

LRESULT CWorkFlowEngine::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && m_ignored.OnTimer(wParam))
        return 0;
    if (message < WFM_FIRST_PRIVATE)
        return CWnd::WindowProc(message, wParam, lParam);
    const void* payload = nullptr;
    if (!TakePostedPayload(m_heap, lParam, &payload))
    {
        m_ignored.Note(m_hWnd, message);
        return 0;
    }
    IWorkFlowBase* flow = reinterpret_cast<IWorkFlowBase*>(wParam);
    void* driver = nullptr;
    // The flow pointer from wParam serves as a lookup key first and is not called through unless
    // it was registered.
    if (m_driversByFlow.Lookup(flow, driver) && driver)
    {
        IWorkFlowDriverType* d = static_cast<IWorkFlowDriverType*>(driver);
        if (d->IsValidFlow(flow))
            d->DispatchWorkFlowMessage(message, flow, payload);
    }
    // Freed after the dispatch, since payload points into this block, and also when no driver was
    // found.
    m_heap->Free(reinterpret_cast<void*>(lParam));
    return 1;
}

BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length)
{
    CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
    return engine ? engine->PostWorkFlowMessage(flow, message, payload, length) : FALSE;
}

BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, int a, int b)
{
    // A local array is enough because the payload is copied before the post returns.
    const int args[2] = {a, b};
    return PostWorkFlowMessage(flow, message, args, sizeof(args));
}
