// The instance lock: three global mutexes named after the program file, held for the run and handed
// to the new copy after a self update, which proves itself with the key given on its command line.
#pragma once

#include "CmdLineSection.h"

class CMutexInstanceLock : public CCmdLineSectionParserInterface
{
public:
    CMutexInstanceLock();
    ~CMutexInstanceLock() override;

    BOOL SetName(const CString& path);
    BOOL Lock();
    void Unlock();
    BOOL HandOverAll();
    void AppendKey(CString& commandLine) const;

    BOOL ParseParamNotFlag(const wchar_t* text) override;
    BOOL ParseParamFlag(const wchar_t* name) override;
    BOOL IsComplete() override { return !m_valuePending; }

    const CString& GetName() const { return m_name; }
    const CString& GetCurrentKey() const { return m_currentKey; }
    const CString& GetCommandLineKey() const { return m_cmdKey; }
    BOOL IsKeyGiven() const { return m_keyGiven; }
    CString GetMainName() const;
    CString GetSecondName() const;
    CString GetKeyedName() const;

    // Steps of Lock, public for the hand-over budget.
    BOOL HandOver(HANDLE& handle, DWORD timeoutMs);

private:
    BOOL Acquire(const CString& name, HANDLE& handle);
    BOOL AcquireMain() { return Acquire(GetMainName(), m_main); }
    BOOL AcquireSecond() { return Acquire(GetSecondName(), m_second); }
    void NewKey();
    BOOL CreateKeyed();
    BOOL OpenKeyed();
    BOOL WaitKeyed();
    BOOL WaitSecond();
    BOOL WaitMain();
    static void Release(HANDLE& handle);
    static BOOL IsHeld(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

    BOOL m_keyGiven;
    BOOL m_valuePending;
    CString m_cmdKey;
    HANDLE m_main;
    HANDLE m_second;
    HANDLE m_keyed;
    CString m_name;
    CString m_currentKey;
};
