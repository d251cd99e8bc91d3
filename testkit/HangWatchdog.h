// A bounded wait for tests whose fault is a hang: a thread of its own watches the calling thread, and when
// a step is not done within its time it stops the thread, writes the step's name, the instruction pointer
// and the code addresses on its stack (hex, for addr2line), and ends the process with exit code 3. A
// fault nobody handles while it lives ends the process at once with exit code 4 and the step's name
// (Wine would otherwise start its debugger, which stops every thread). A hanging or crashing case thus
// fails the test program instead of holding the suite. It also counts the faults raised meanwhile,
// first chance, so also those that a system dispatch swallows (Faults, LastFault). One at a time;
// only i686.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

class CHangWatchdog {
public:
    CHangWatchdog()
    {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target, THREAD_ALL_ACCESS,
                        FALSE, 0);
        m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &CHangWatchdog::Watch, this, 0, nullptr);
        Current() = this;
        m_filter = SetUnhandledExceptionFilter(&CHangWatchdog::Unhandled);
        m_counter = AddVectoredExceptionHandler(1, &CHangWatchdog::CountFault);
    }
    ~CHangWatchdog()
    {
        if (m_counter)
            RemoveVectoredExceptionHandler(m_counter);
        SetUnhandledExceptionFilter(m_filter);
        Current() = nullptr;
        Disarm();
        InterlockedExchange(&m_quit, 1);
        SetEvent(m_wake);
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
        CloseHandle(m_wake);
        CloseHandle(m_target);
    }
    CHangWatchdog(const CHangWatchdog &) = delete;
    CHangWatchdog &operator=(const CHangWatchdog &) = delete;

    // The calling thread must finish the step named within ms milliseconds.
    void Arm(const std::string &step, DWORD ms)
    {
        EnterCriticalSection(m_lock);
        m_step = step;
        m_deadline = GetTickCount() + ms;
        m_armed = true;
        LeaveCriticalSection(m_lock);
        SetEvent(m_wake);
    }
    // The words on the stack from esp up that point into the program's code, innermost first: optimised
    // code keeps no frame chain, so these are the likely return addresses (hex, for addr2line).
    static std::string CodeOnStack(DWORD esp)
    {
        const BYTE *base = reinterpret_cast<const BYTE *>(GetModuleHandleW(nullptr));
        const auto *nt =
            reinterpret_cast<const IMAGE_NT_HEADERS *>(base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
        const DWORD low = reinterpret_cast<DWORD>(base) + nt->OptionalHeader.BaseOfCode;
        const DWORD high = low + nt->OptionalHeader.SizeOfCode;
        static DWORD words[1024];
        SIZE_T got = 0;
        ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<void *>(esp), words, sizeof(words), &got);
        std::string out;
        int shown = 0;
        for (SIZE_T i = 0; i < got / sizeof(DWORD) && shown < 64; ++i)
            if (words[i] >= low && words[i] < high) {
                char hex[16];
                snprintf(hex, sizeof(hex), " %08lx", static_cast<unsigned long>(words[i]));
                out += hex;
                ++shown;
            }
        return out;
    }

    // Access violations, illegal instructions, stack overflows and divisions by zero seen so far.
    LONG Faults() const { return m_faults; }
    // The last one: its code, address and the code addresses on its stack.
    std::string LastFault() const
    {
        char head[64];
        snprintf(head, sizeof(head), "code %08lx at %p, stack", static_cast<unsigned long>(m_lastCode), m_lastAt);
        return head + m_lastStack;
    }

    void Disarm()
    {
        EnterCriticalSection(m_lock);
        m_armed = false;
        LeaveCriticalSection(m_lock);
    }

private:
    static CHangWatchdog *&Current()
    {
        static CHangWatchdog *current = nullptr;
        return current;
    }
    static LONG WINAPI Unhandled(EXCEPTION_POINTERS *info)
    {
        CHangWatchdog *self = Current();
        fprintf(stderr, "FAULT: code %08lx at %p during \"%s\", code addresses on the stack:%s\n",
                static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), info->ExceptionRecord->ExceptionAddress,
                self ? self->m_step.c_str() : "?", CodeOnStack(info->ContextRecord->Esp).c_str());
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 4);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    static LONG CALLBACK CountFault(EXCEPTION_POINTERS *info)
    {
        const DWORD code = info->ExceptionRecord->ExceptionCode;
        CHangWatchdog *self = Current();
        if (self && (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
                     code == EXCEPTION_PRIV_INSTRUCTION || code == EXCEPTION_STACK_OVERFLOW ||
                     code == EXCEPTION_INT_DIVIDE_BY_ZERO)) {
            InterlockedIncrement(&self->m_faults);
            self->m_lastCode = code;
            self->m_lastAt = info->ExceptionRecord->ExceptionAddress;
            self->m_lastStack = CodeOnStack(info->ContextRecord->Esp);
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static DWORD WINAPI Watch(void *param)
    {
        auto *self = static_cast<CHangWatchdog *>(param);
        for (;;) {
            DWORD wait = INFINITE;
            EnterCriticalSection(self->m_lock);
            if (self->m_armed) {
                const LONG left = static_cast<LONG>(self->m_deadline - GetTickCount());
                if (left <= 0) {
                    self->Report();
                    LeaveCriticalSection(self->m_lock);
                    TerminateProcess(GetCurrentProcess(), 3);
                    return 0;
                }
                wait = static_cast<DWORD>(left);
            }
            LeaveCriticalSection(self->m_lock);
            WaitForSingleObject(self->m_wake, wait);
            if (self->m_quit)
                return 0;
        }
    }
    void Report()
    {
        fprintf(stderr, "HANG: \"%s\" did not finish in time\n", m_step.c_str());
        if (SuspendThread(m_target) == static_cast<DWORD>(-1))
            return;
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
        if (GetThreadContext(m_target, &context)) {
            fprintf(stderr, "HANG: eip %08lx, code addresses on the stack:%s", static_cast<unsigned long>(context.Eip),
                    CodeOnStack(context.Esp).c_str());
            fprintf(stderr, "\n");
        }
        fflush(stderr);
    }

    struct Lock {
        Lock() { InitializeCriticalSection(&section); }
        ~Lock() { DeleteCriticalSection(&section); }
        operator CRITICAL_SECTION *() { return &section; }
        CRITICAL_SECTION section;
    };
    Lock m_lock;
    HANDLE m_target = nullptr, m_wake = nullptr, m_thread = nullptr;
    std::string m_step;
    DWORD m_deadline = 0;
    bool m_armed = false;
    volatile LONG m_quit = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER m_filter = nullptr;
    PVOID m_counter = nullptr;
    volatile LONG m_faults = 0;
    DWORD m_lastCode = 0;
    void *m_lastAt = nullptr;
    std::string m_lastStack;
};
