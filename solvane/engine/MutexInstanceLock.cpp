/*
 * Lock has two ways in. A first copy takes the main and second mutexes without waiting and creates
 * a keyed one; a copy started with /MutexKey finds the main mutex taken, opens the keyed one by
 * that key and waits for keyed, second and main in turn, while the old copy gives them up in the
 * same order in HandOverAll. SetName must come first, because the mutex names are built from its
 * result. Windows ties a held mutex to its thread, so Lock, HandOverAll and Unlock belong on one
 * thread.
 */
#include "MutexInstanceLock.h"

#include "FileUtil.h"

#include <stdlib.h>
#include <time.h>

CMutexInstanceLock::CMutexInstanceLock()
    : m_keyGiven(FALSE), m_valuePending(FALSE), m_main(nullptr), m_second(nullptr), m_keyed(nullptr)
{
}

CMutexInstanceLock::~CMutexInstanceLock()
{
    // The handles are closed, not released: after a hand-over the mutexes are the successor's.
    if (m_keyed)
        CloseHandle(m_keyed);
    if (m_second)
        CloseHandle(m_second);
    if (m_main)
        CloseHandle(m_main);
}

BOOL CMutexInstanceLock::SetName(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    CString name = path;
    // Kernel object names reserve the backslash for the namespace prefix and are case-sensitive:
    // C:\Nq\Au.exe becomes C:/NQ/AU.EXE, so a path typed in another case still leads to the same
    // mutex.
    name.Replace(L'\\', L'/');
    name.MakeUpper();
    name.Trim();
    m_name = name;
    return TRUE;
}

CString CMutexInstanceLock::GetMainName() const
{
    CString s;
    s.Format(L"Global\\%ls", m_name.GetString());
    return s;
}

CString CMutexInstanceLock::GetSecondName() const
{
    CString s;
    s.Format(L"Global\\2/%ls", m_name.GetString());
    return s;
}

CString CMutexInstanceLock::GetKeyedName() const
{
    CString s;
    s.Format(L"Global\\%ls/%ls", m_currentKey.GetString(), m_name.GetString());
    return s;
}

BOOL CMutexInstanceLock::Acquire(const CString& name, HANDLE& handle)
{
    if (m_name.IsEmpty())
        return FALSE;
    // A handle opened here stays set even when the mutex is not won; Lock needs that, since
    // WaitMain waits on the handle a failed AcquireMain left behind.
    if (!handle)
        handle = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.GetString());
    if (handle)
        return IsHeld(WaitForSingleObject(handle, 0));
    handle = CreateMutexW(nullptr, TRUE, name.GetString());
    if (!handle)
        return FALSE;
    // Initial ownership is ignored for a mutex that already exists, so it still has to be won by a
    // wait.
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return IsHeld(WaitForSingleObject(handle, 0));  // created elsewhere meanwhile
    return TRUE;
}

void CMutexInstanceLock::NewKey()
{
    srand(unsigned(_time64(nullptr)));
    m_currentKey.Format(L"%d", rand());
}

BOOL CMutexInstanceLock::CreateKeyed()
{
    const CString name = GetKeyedName();
    m_keyed = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.GetString());
    if (m_keyed)
        return TRUE;
    m_keyed = CreateMutexW(nullptr, TRUE, name.GetString());
    return m_keyed != nullptr;
}

BOOL CMutexInstanceLock::OpenKeyed()
{
    m_currentKey = m_cmdKey;
    if (m_currentKey.IsEmpty())
        return FALSE;
    m_keyed = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, GetKeyedName().GetString());
    return m_keyed != nullptr;
}

BOOL CMutexInstanceLock::WaitKeyed() { return m_keyed && IsHeld(WaitForSingleObject(m_keyed, 1000)); }

BOOL CMutexInstanceLock::WaitSecond()
{
    if (!m_second)
        m_second = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, GetSecondName().GetString());
    return m_second && IsHeld(WaitForSingleObject(m_second, 1000));
}

BOOL CMutexInstanceLock::WaitMain() { return m_main && IsHeld(WaitForSingleObject(m_main, 1000)); }

void CMutexInstanceLock::Release(HANDLE& handle)
{
    if (!handle)
        return;
    ReleaseMutex(handle);
    CloseHandle(handle);
    handle = nullptr;
}

BOOL CMutexInstanceLock::Lock()
{
    if (AcquireMain())
    {
        if (AcquireSecond())
        {
            NewKey();
            if (CreateKeyed())
                return TRUE;
            Release(m_second);
        }
    }
    else if (m_keyGiven && OpenKeyed())
    {
        if (WaitKeyed() && WaitSecond())
        {
            if (WaitMain())
            {
                // The old copy probes about every 50 ms, so within this pause it can see that the
                // main mutex is taken.
                Sleep(100);
                return TRUE;
            }
            Release(m_keyed);
            Release(m_second);
        }
        else
        {
            Release(m_keyed);
            if (m_second)
            {
                // The second mutex was not won on this path, so its handle is closed without a
                // release.
                CloseHandle(m_second);
                m_second = nullptr;
            }
        }
    }
    Release(m_main);
    return FALSE;
}

void CMutexInstanceLock::Unlock()
{
    Release(m_keyed);
    Release(m_second);
    Release(m_main);
}

// Releases the mutex, then probes it: a timeout means another owner has it and the hand-over
// worked. If the probe wins it back, nobody was waiting yet, so it is released again for 50 ms.
// With 10000 ms that makes 200 probes.
BOOL CMutexInstanceLock::HandOver(HANDLE& handle, DWORD timeoutMs)
{
    if (!handle)
        return FALSE;
    ReleaseMutex(handle);
    for (DWORD budget = 0; budget < timeoutMs; budget += 50)
    {
        const DWORD wait = WaitForSingleObject(handle, 0);
        if (wait == WAIT_TIMEOUT)
            return TRUE;
        if (IsHeld(wait))
        {
            ReleaseMutex(handle);
            Sleep(50);
        }
    }
    return FALSE;
}

BOOL CMutexInstanceLock::HandOverAll()
{
    return HandOver(m_keyed, 10000) && HandOver(m_second, 10000) && HandOver(m_main, 10000);
}

void CMutexInstanceLock::AppendKey(CString& commandLine) const
{
    CString s;
    s.Format(L"%ls /MutexKey %ls", commandLine.GetString(), QuoteArgument(m_currentKey).GetString());
    commandLine = s;
}

BOOL CMutexInstanceLock::ParseParamFlag(const wchar_t* name)
{
    if (!name || wcscmp(name, L"MutexKey") != 0)
        return FALSE;
    m_keyGiven = TRUE;
    m_valuePending = TRUE;
    return TRUE;
}

BOOL CMutexInstanceLock::ParseParamNotFlag(const wchar_t* text)
{
    if (!m_valuePending || !text)
        return FALSE;
    m_cmdKey = text;
    m_valuePending = FALSE;
    return TRUE;
}
