// The storyboard: the clock of an animation tree. Every time unit it sets each animation's current time
// to its tick and lets it apply; ticks run 0 .. total time (the animations' largest end time) and wrap,
// and after playTimes plays (0: without end) the timer stops and the listener is told. The timer runs on
// the framework's timer service (FqLayoutTimers): one sink per storyboard, erased when it stops.
#pragma once

#include <set>
#include <vector>

#include "runtime/FqTimerSink.h"
#include "CFqAnimationElement.h"

class CFqStoryboard : public CFqAnimationElement {
public:
    CFqStoryboard();
    ~CFqStoryboard();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    // Stops the timer and lets go of the animations and the listener.
    HRESULT Detach() override;

    HRESULT put_playTimes(UINT count);
    HRESULT get_playTimes(UINT *count);
    HRESULT put_timeUnit(UINT milliseconds);
    HRESULT get_timeUnit(UINT *milliseconds);
    HRESULT AddAnimation(IFqAnimation *animation);
    HRESULT Play();
    HRESULT Stop();
    HRESULT Pause();
    HRESULT SetListener(IFqStoryboardCallback *listener, DWORD cookie);

    UINT CurrentTick() const { return m_time; }
    UINT TotalTime() const { return m_totalTime; }
    static const UINT kTimerId = 1;
    static const UINT kMinTimeUnit = 10;

private:
    UINT CalcTotalTime();
    void OnTick(UINT timerId);
    void TellListener();

    UINT m_timeUnit = 50;
    UINT m_playTimes = 0;
    UINT m_playedCount = 0;
    UINT m_time = 0;
    UINT m_totalTime = 50;
    BOOL m_paused = FALSE;
    bool m_ticking = false;
    DWORD m_listenerCookie = 0;
    atl::CComPtr<IFqStoryboardCallback> m_listener;
    std::set<atl::CComPtr<IFqAnimation>, std::less<>> m_animations; // by identity
    std::vector<atl::CComPtr<IFqAnimation>> m_tickOrder; // the set during a tick; kept for its capacity
    CFqTimerSinkPtr<CFqStoryboard> m_timer;
};
