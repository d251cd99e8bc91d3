/*
 * Starts threads, runs their message loops and ends them. AfxBeginThread creates the object and a
 * suspended thread, sets the priority and then lets it go; ThreadEntry records the object in the
 * thread's state and runs either the given function or InitInstance and Run. Run alternates idle
 * work with PumpMessage until WM_QUIT, whose wParam stays in m_msgCur as the exit code. An object
 * with m_bAutoDelete set is deleted by its own thread at the end, so others may use a pointer to
 * it only while that thread is known to be alive.
 */
#include "mfc/CWinThread.h"
#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"

#include "MfcThreadState.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
    : m_hThread(nullptr), m_nThreadID(0), m_bAutoDelete(TRUE), m_pMainWnd(nullptr), m_pActiveWnd(nullptr),
      m_msgCur(), m_pfnThreadProc(nullptr), m_pThreadParams(nullptr)
{
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread()
{
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
    // The state belongs to the thread running the destructor, which need not be the one this
    // object stands for, hence the comparison.
    MfcThreadState& st = MfcThreadState::Get();
    if (st.pThread == this)
        st.pThread = nullptr;
}

unsigned __stdcall CWinThread::ThreadEntry(void* p)
{
    CWinThread* t = static_cast<CWinThread*>(p);
    MfcThreadState::Get().pThread = t;
    int code;
    if (t->m_pfnThreadProc)
    {
        code = int(t->m_pfnThreadProc(t->m_pThreadParams));
    }
    else if (t->InitInstance())
    {
        code = t->Run();
    }
    else
    {
        code = t->ExitInstance();
    }
    MfcThreadState::Get().pThread = nullptr;
    AfxDeleteTempObjects();
    // Must come last, as t may be gone afterwards; the exit code is already in a local.
    t->Delete();
    return unsigned(code);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // One object serves one thread: the handle stays set until the destructor, so a second call
    // fails.
    if (m_hThread)
        return FALSE;
    unsigned id = 0;
    // Always start suspended: an auto-deleting thread could otherwise end, and delete this object,
    // before its handle is stored.
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

BOOL CWinThread::InitInstance()
{
    // A class started through its CRuntimeClass must override this and return TRUE, or ThreadEntry
    // goes straight to ExitInstance.
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    BOOL r = ::GetMessageW(&m_msgCur, nullptr, 0, 0);
    if (r == 0 || r == -1)
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

namespace
{

// Offers the message to the target window's object first and then to those of its parents, up to
// the top; the first TRUE ends the walk, and PumpMessage then does not dispatch the message.
BOOL WalkPreTranslateTree(MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
    {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    return WalkPreTranslateTree(pMsg);
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
    CWinThread* t = AfxGetThread();
    return t ? t->PreTranslateMessage(pMsg) : WalkPreTranslateTree(pMsg);
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount == 0)
        AfxDeleteTempObjects();
    return FALSE;
}

int CWinThread::Run()
{
    LONG lIdleCount = 0;
    BOOL bIdle = TRUE;
    MSG peek;
    for (;;)
    {
        while (bIdle && !::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do
        {
            if (!PumpMessage())
                return ExitInstance();
            // Timer ticks and mouse moves do not earn another idle round, so a steady stream of
            // them does not repeat the cleanup.
            if (m_msgCur.message != WM_TIMER && m_msgCur.message != WM_MOUSEMOVE)
            {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance()
{
    return int(m_msgCur.wParam);
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    CWinThread* p = new (std::nothrow) CWinThread(pfnThreadProc, pParam);
    if (!p)
        return nullptr;
    // Suspended whatever the caller asked, so that the priority is set before the thread starts to
    // run.
    if (!p->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        delete p;
        return nullptr;
    }
    p->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        p->ResumeThread();
    return p;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // The static_cast below is valid only for classes that pass this check.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    CWinThread* p = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!p)
        return nullptr;
    if (!p->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        delete p;
        return nullptr;
    }
    p->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        p->ResumeThread();
    return p;
}

CWinThread* AFXAPI AfxGetThread()
{
    CWinThread* t = MfcThreadState::Get().pThread;
    if (t)
        return t;
    CWinApp* app = AfxGetApp();
    if (app && app->m_nThreadID == ::GetCurrentThreadId())
        return app;
    return nullptr;
}
