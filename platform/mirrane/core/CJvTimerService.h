// Timers and deferred calls of every thread, each thread served by its own message-only window.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <vector>

#include "../jvcore/CJvLock.h"
#include "atl/ComPtr.h"
#include "mirrane/JvTimer.h"

class CJvTimerService {
public:
    static CJvTimerService& Instance();
    // Stop and thread end reach the service only when it was ever used.
    static void DropAllIfCreated();
    static void ThreadDetachedIfCreated(DWORD threadId);

    int Set(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId, bool repeat);
    int Erase(IJvTimerCallback* pCallback, UINT timerId);
    int SetAsync(IJvAsyncCallback* pCallback, UINT id);
    int EraseAsync(IJvAsyncCallback* pCallback, UINT id);
    int TimerCount();
    int AsyncCount();

private:
    struct Timer {
        atl::CComPtr<IJvTimerCallback> callback;
        UINT id;
        ULONGLONG due;                // milliseconds of Now()
        UINT interval;
        bool repeat;
        bool running;
        ULONGLONG seq;                // order of setting; new for every Set
        ULONGLONG pass;               // the tick pass that last fired it
    };
    struct Async {
        atl::CComPtr<IJvAsyncCallback> callback;
        UINT id;
        ULONGLONG seq;
    };
    struct ThreadState {
        HWND window = nullptr;
        std::vector<Timer> timers;
        std::deque<Async> async;
        bool asyncPosted = false;
    };

    CJvTimerService();
    HWND WindowForCallingThread();
    void Rearm(ThreadState& state);
    void OnTimerMessage();
    void OnAsyncMessage();
    void DropAll();
    void ThreadDetached(DWORD threadId);
    static ULONGLONG Now();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CJvLock m_lock;
    std::map<DWORD, ThreadState> m_threads;
    ULONGLONG m_seq = 0;
    ULONGLONG m_pass = 0;
    ATOM m_class = 0;

    static CJvTimerService* volatile s_instance;
};
