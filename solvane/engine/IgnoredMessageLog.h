// Messages of the workflow range that a receiving window did not post itself (another process can post
// to any window of the session) are counted and logged once per burst with their count: a process that
// sprays them costs no file write and no allocation per message, so the log stays small and the run's
// own steps wait only behind the queue.
#pragma once

#include <windows.h>

class CIgnoredMessageLog
{
public:
    // A burst ends when the window's queue has stayed empty for this long (the report is a timer, which
    // comes only when no posted message waits), or after kMaxBurstMs of messages without a pause.
    static constexpr UINT kQuietMs = 1000;
    static constexpr DWORD kMaxBurstMs = 60000;
    static constexpr UINT_PTR kTimerId = 0x1A6E;

    // who names the receiver in the log line ("CWorkFlowEngine" ...).
    explicit CIgnoredMessageLog(const wchar_t* who);
    ~CIgnoredMessageLog();

    // One more ignored message for window: a count, and a timer armed at the start of a burst.
    void Note(HWND window, UINT message);
    // TRUE for the report timer of this log (the message is then handled): the burst's line is written
    // once it has lasted kQuietMs. A WM_TIMER that someone else posted earlier writes nothing.
    BOOL OnTimer(WPARAM timerId);
    // Writes the line of the burst under way, if any.
    void Flush();

private:
    CIgnoredMessageLog(const CIgnoredMessageLog&) = delete;
    CIgnoredMessageLog& operator=(const CIgnoredMessageLog&) = delete;

    const wchar_t* m_who;
    DWORD m_count;
    DWORD m_start;  // tick of the burst's first message
    UINT m_lowest;
    UINT m_highest;
    HWND m_timerWindow;
};
