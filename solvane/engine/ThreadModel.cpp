#include "ThreadModel.h"

#include "EngineLog.h"

#include <process.h>

namespace
{
const DWORD kDestroyStopMs = 5000;
}

CThreadModel::CThreadModel()
    : m_thread(nullptr), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_idlePriority(TRUE),
      m_started(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_exited(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_abandoned(FALSE)
{
    m_waitHandles[0] = m_stop;
}

CThreadModel::~CThreadModel()
{
    // A derived object is already gone here: derived classes stop their thread in their own
    // destructor; this is the last guard.
    StopBeforeDestruction(kDestroyStopMs);
    if (m_started)
        CloseHandle(m_started);
    if (m_exited)
        CloseHandle(m_exited);
    for (HANDLE h : m_waitHandles)
        if (h)
            CloseHandle(h);
}

BOOL CThreadModel::InitInstance()
{
    SignalStarted();
    return TRUE;
}

void CThreadModel::ExitInstance()
{
    // The owner may be waiting in Stop; the handle is closed there once the exit is seen.
}

unsigned __stdcall CThreadModel::ThreadMain(void* p)
{
    CThreadModel* self = static_cast<CThreadModel*>(p);
    self->InitInstance();
    const int result = self->Run();
    self->ExitInstance();
    SetEvent(self->m_exited);
    return unsigned(result);
}

BOOL CThreadModel::Start()
{
    if (m_thread || m_abandoned || !m_stop || !m_started || !m_exited)
        return FALSE;
    ResetEvent(m_stop);
    ResetEvent(m_exited);
    const uintptr_t h = _beginthreadex(nullptr, 0, &CThreadModel::ThreadMain, this, 0, nullptr);
    if (h == 0 || intptr_t(h) < 0)
        return FALSE;
    m_thread = reinterpret_cast<HANDLE>(h);
    if (m_idlePriority)
        SetThreadPriority(m_thread, THREAD_PRIORITY_IDLE);
    const DWORD wait = WaitForSingleObject(m_started, INFINITE);
    ResetEvent(m_started);
    return wait == WAIT_OBJECT_0;
}

BOOL CThreadModel::Stop(DWORD ms)
{
    if (!m_thread)
    {
        if (m_abandoned)
        {
            // A thread that missed an earlier stop time: see whether it has ended since.
            if (WaitForSingleObject(m_exited, 0) != WAIT_OBJECT_0)
                return FALSE;
            m_abandoned = FALSE;
        }
        ResetEvent(m_exited);
        return TRUE;
    }
    SetEvent(m_stop);
    if (WaitForSingleObject(m_exited, ms) == WAIT_OBJECT_0)
    {
        ResetEvent(m_exited);
        WaitForSingleObject(m_thread, INFINITE);  // it has left Run; only the runtime's exit is left
        CloseHandle(m_thread);
        m_thread = nullptr;
        return TRUE;
    }
    LogWrite(JV_LOG_HERE, 3, L"Autoupdate", L"worker thread did not stop within %u ms", unsigned(ms));
    CloseHandle(m_thread);
    m_thread = nullptr;
    m_abandoned = TRUE;
    return FALSE;
}

void CThreadModel::StopBeforeDestruction(DWORD ms)
{
    if (Stop(ms) || !m_abandoned)
        return;
    LogWrite(JV_LOG_HERE, 3, L"Autoupdate", L"waiting for the worker thread before its owner ends");
    WaitForSingleObject(m_exited, INFINITE);
    ResetEvent(m_exited);
    m_abandoned = FALSE;
}

BOOL CThreadModel::IsStopRequested()
{
    if (WaitForSingleObject(m_stop, 0) == WAIT_OBJECT_0)
    {
        ResetEvent(m_stop);
        return TRUE;
    }
    return FALSE;
}
