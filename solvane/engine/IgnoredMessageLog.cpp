/*
 * Note opens a burst at its first message and then widens a count and a number range; OnTimer, or
 * Note itself, hands the burst to Flush, which writes one line and zeroes the count, the mark that
 * no burst is open. The destructor flushes too, so a burst under way still gets its line.
 */
#include "IgnoredMessageLog.h"

#include "EngineLog.h"

CIgnoredMessageLog::CIgnoredMessageLog(const wchar_t* who)
    : m_who(who), m_count(0), m_start(0), m_lowest(0), m_highest(0), m_timerWindow(nullptr)
{
}

CIgnoredMessageLog::~CIgnoredMessageLog()
{
    Flush();
}

void CIgnoredMessageLog::Note(HWND window, UINT message)
{
    if (m_count == 0)
    {
        m_start = GetTickCount();
        m_lowest = m_highest = message;
        // One timer per burst, not per message.
        if (window && ::SetTimer(window, kTimerId, kQuietMs, nullptr))
            m_timerWindow = window;
    }
    ++m_count;
    if (message < m_lowest)
        m_lowest = message;
    if (message > m_highest)
        m_highest = message;
    // A queue that never empties never lets the timer come.
    if (GetTickCount() - m_start >= kMaxBurstMs)
        Flush();
}

BOOL CIgnoredMessageLog::OnTimer(WPARAM timerId)
{
    if (timerId != kTimerId)
        return FALSE;
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000300 it
    // is 0x400, or 1024 ms, and the burst is flushed.
    if (GetTickCount() - m_start >= kQuietMs)
        Flush();
    return TRUE;
}

void CIgnoredMessageLog::Flush()
{
    if (m_timerWindow)
    {
        ::KillTimer(m_timerWindow, kTimerId);
        m_timerWindow = nullptr;
    }
    if (m_count == 0)
        return;
    LogWrite(L"IgnoredMessageLog.cpp", __LINE__, m_who, 2, L"AutoUpdate",
             L"%lu messages 0x%04x to 0x%04x not posted by this process ignored in %lu ms", m_count, m_lowest,
             m_highest, GetTickCount() - m_start);
    m_count = 0;
}
