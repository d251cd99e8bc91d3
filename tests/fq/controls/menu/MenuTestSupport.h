// What the menu tests share: an event recorder that keeps each event's bag, a listener that answers
// into the bag, and input played from a thread of its own while this thread sits in a modal loop.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "atl/ComPtr.h"
#include "runtime/CFqRefSink.h"
#include "FqElement.h"
#include "RealInput.h"

struct RecordedEvent {
    int id;
    atl::CComPtr<IJvData> args;
    atl::CComPtr<IFqEventSupporter> sender;
};

class EventRecorder : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *sender, IJvData *args) override
    {
        events.push_back(RecordedEvent{eventId, args, sender});
        if (answer)
            answer(eventId, args);
        return S_OK;
    }
    int Count(int eventId) const
    {
        int n = 0;
        for (const RecordedEvent &e : events)
            n += e.id == eventId;
        return n;
    }
    const RecordedEvent *Last(int eventId) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->id == eventId)
                return &*it;
        return nullptr;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const RecordedEvent &e : events)
            ids.push_back(e.id);
        return ids;
    }

    std::vector<RecordedEvent> events;
    std::function<void(int, IJvData *)> answer; // writes a listener's answer into the bag
};

// A recorder listening to every event of the element.
inline atl::CComPtr<EventRecorder> RecordEvents(IUnknown *element)
{
    atl::CComPtr<EventRecorder> recorder;
    recorder.Attach(new EventRecorder());
    atl::CComQIPtr<IFqEventSupporter> events(element);
    if (events)
        events->AddAllEventListener(recorder);
    return recorder;
}

// Steps played by a thread of its own; this thread goes on (into a modal loop of the code under test).
// Join waits for the thread to end.
class BackgroundInput {
public:
    explicit BackgroundInput(std::function<void()> steps) : m_steps(std::move(steps))
    {
        m_thread = CreateThread(nullptr, 0, &BackgroundInput::Run, this, 0, nullptr);
    }
    ~BackgroundInput() { Join(); }
    void Join()
    {
        if (m_thread) {
            WaitForSingleObject(m_thread, 20000);
            CloseHandle(m_thread);
            m_thread = nullptr;
        }
    }

private:
    static DWORD WINAPI Run(void *self)
    {
        static_cast<BackgroundInput *>(self)->m_steps();
        return 0;
    }
    std::function<void()> m_steps;
    HANDLE m_thread = nullptr;
};

inline void SendMouse(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

inline void SendKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

inline void ClickAt(int x, int y)
{
    SetCursorPos(x, y);
    Sleep(60);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

// The first visible top-level window of the class, waited for up to timeoutMs.
inline HWND WaitForWindow(LPCWSTR className, DWORD timeoutMs = 5000)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        HWND found = FindWindowW(className, nullptr);
        if (found && IsWindowVisible(found))
            return found;
        Sleep(20);
    }
    return nullptr;
}

inline COLORREF ScreenPixel(int x, int y)
{
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return c;
}

// Timers a test ticks by hand, per callback and id, in place of the layout family's timer service.
#include <map>
#include <utility>

#include "layout/FqLayoutTimers.h"

class HandTimers : public FqTimerService {
public:
    HandTimers() { FqSetLayoutTimers(this); }
    ~HandTimers() { FqSetLayoutTimers(nullptr); }
    int SetInterval(UINT ms, IJvTimerCallback *callback, UINT id) override
    {
        running[Key(callback, id)] = ms;
        return 1;
    }
    int Erase(IJvTimerCallback *callback, UINT id) override
    {
        for (auto it = running.begin(); it != running.end();)
            it = (it->first.first == callback && (id == 0 || it->first.second == id)) ? running.erase(it) : std::next(it);
        return 1;
    }
    // The interval of the timer of that id (any callback), 0 when none runs.
    UINT Interval(UINT id) const
    {
        for (const auto &entry : running)
            if (entry.first.second == id)
                return entry.second;
        return 0;
    }
    // Ticks every running timer of the id once (a tick may set or erase timers).
    void Tick(UINT id)
    {
        std::vector<IJvTimerCallback *> due;
        for (const auto &entry : running)
            if (entry.first.second == id)
                due.push_back(entry.first.first);
        for (IJvTimerCallback *callback : due)
            if (running.count(Key(callback, id)))
                callback->OnTimer(id);
    }

private:
    typedef std::pair<IJvTimerCallback *, UINT> Key;
    std::map<Key, UINT> running; // borrowed callbacks: their owners outlive the test's ticks
};
