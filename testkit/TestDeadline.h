// A bound on how long a test step may run: when the step is still running at the deadline, the test
// program reports it and ends with a failure, so a step that hangs fails instead of holding the suite.
#pragma once

#include <windows.h>

#include <stdio.h>

#include <string>

class TestDeadline {
public:
    TestDeadline(DWORD milliseconds, const char *what) : m_what(what), m_milliseconds(milliseconds)
    {
        m_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &TestDeadline::Watch, this, 0, nullptr);
    }
    ~TestDeadline()
    {
        SetEvent(m_done);
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
        CloseHandle(m_done);
    }
    TestDeadline(const TestDeadline &) = delete;
    TestDeadline &operator=(const TestDeadline &) = delete;

private:
    static DWORD WINAPI Watch(LPVOID self)
    {
        TestDeadline *deadline = static_cast<TestDeadline *>(self);
        if (WaitForSingleObject(deadline->m_done, deadline->m_milliseconds) == WAIT_TIMEOUT) {
            fprintf(stderr, "FAILED: %s did not finish within %lu ms\n", deadline->m_what.c_str(),
                    static_cast<unsigned long>(deadline->m_milliseconds));
            fflush(stderr);
            ExitProcess(3);
        }
        return 0;
    }

    std::string m_what;
    DWORD m_milliseconds;
    HANDLE m_done;
    HANDLE m_thread;
};
