/*
 * Drives a set of animations from one repeating timer. Play measures the total time, resets the
 * counters, restarts the timer and runs the first tick at once; each OnTick then hands m_time to
 * the animations, advances it and wraps it, and a wrap to 0 marks the end of a play. Pause only
 * sets a flag that makes ticks return early, so the timer stays set, and Play is what clears the
 * flag, starting again from 0.
 */
#include "CFqStoryboard.h"

#include <climits>

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "layout/FqLayoutTimers.h"

CFqStoryboard::CFqStoryboard() { m_timer.Create(this, &CFqStoryboard::OnTick); }

CFqStoryboard::~CFqStoryboard()
{
    FqLayoutTimers().Erase(m_timer, 0);
    m_timer.Clear();
    m_animations.clear();
    m_listener = nullptr;
}

HRESULT CFqStoryboard::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.UInt(L"playTimes", m_playTimes);
    read.UInt(L"timeUnit", [&](UINT unit) { put_timeUnit(unit); }); // below 10 ms ignored
    return S_OK;
}

HRESULT CFqStoryboard::AddAttached(IFqElement *element, IJvData *attachParam)
{
    // Only elements that answer IFqAnimation join the clock, and the set keeps one entry for an
    // animation added twice; the base class is given the element in either case.
    if (atl::CComQIPtr<IFqAnimation> animation{element})
        m_animations.insert(animation);
    return CFqAnimationElement::AddAttached(element, attachParam);
}

HRESULT CFqStoryboard::Detach()
{
    FqLayoutTimers().Erase(m_timer, 0);
    HRESULT hr = CFqAnimationElement::Detach();
    std::set<atl::CComPtr<IFqAnimation>, std::less<>> animations;
    // Swapping into locals empties the members before the references are released at the end of
    // the method, so code reached by a release finds no animations or listener here.
    animations.swap(m_animations);
    atl::CComPtr<IFqStoryboardCallback> listener = std::move(m_listener);
    return hr;
}

FQ_FIELD_PROPERTY(CFqStoryboard, playTimes, UINT, m_playTimes)
FQ_FIELD_GETTER(CFqStoryboard, timeUnit, UINT, m_timeUnit)

HRESULT CFqStoryboard::put_timeUnit(UINT milliseconds)
{
    if (milliseconds < kMinTimeUnit)
        return E_FAIL;
    m_timeUnit = milliseconds;
    return S_OK;
}

HRESULT CFqStoryboard::AddAnimation(IFqAnimation *animation)
{
    if (animation)
        m_animations.insert(atl::CComPtr<IFqAnimation>(animation));
    return S_OK;
}

UINT CFqStoryboard::CalcTotalTime()
{
    // The total starts at 1, so even a storyboard without animations runs ticks 0 and 1 in a play.
    UINT total = 1, end = 0;
    for (IFqAnimation *animation : m_animations) {
        animation->GetEndTime(&end); // one that answers nothing leaves the last end as it was
        if (end > total)
            total = end;
    }
    return total;
}

HRESULT CFqStoryboard::Play()
{
    m_paused = FALSE;
    m_time = 0;
    m_playedCount = 0;
    // The total is taken only here: an animation added while playing is ticked, but a later end
    // time counts from the next Play.
    m_totalTime = CalcTotalTime();
    FqLayoutTimers().Erase(m_timer, 0);
    FqLayoutTimers().SetInterval(m_timeUnit, m_timer, kTimerId);
    OnTick(kTimerId); // tick 0 before the first interval ends
    return S_OK;
}

HRESULT CFqStoryboard::Stop()
{
    FqLayoutTimers().Erase(m_timer, 0);
    TellListener();
    return S_OK;
}

HRESULT CFqStoryboard::Pause()
{
    m_paused = TRUE;
    return S_OK;
}

HRESULT CFqStoryboard::SetListener(IFqStoryboardCallback *listener, DWORD cookie)
{
    m_listener = listener;
    m_listenerCookie = cookie;
    return S_OK;
}

void CFqStoryboard::TellListener()
{
    // The local reference keeps the listener alive through the call, even if it answers by
    // replacing or clearing m_listener.
    if (atl::CComPtr<IFqStoryboardCallback> listener = m_listener)
        listener->OnStoryboardEnd(m_listenerCookie);
}

void CFqStoryboard::OnTick(UINT)
{
    // m_ticking turns away a tick started from inside Apply, which would reassign m_tickOrder
    // while the loop below walks it.
    if (m_paused || m_ticking)
        return;
    // An animation's target may answer by dropping this tree: the storyboard lives to the tick's end.
    atl::CComPtr<IUnknown> self(m_owner);
    m_ticking = true;
    // Apply may add or remove animations, so the loop walks a copy that holds its own references.
    m_tickOrder.assign(m_animations.begin(), m_animations.end());
    for (IFqAnimation *animation : m_tickOrder) {
        animation->put_curTime(m_time);
        animation->Apply();
    }
    m_tickOrder.clear();
    m_ticking = false;
    ++m_time;
    // The modulus is one more than the total because the last tick counts too: with a total of 50,
    // tick 50 is applied, then 51 % 51 gives 0.
    if (m_totalTime != 0 && m_totalTime != UINT_MAX) // UINT_MAX + 1 wraps to 0 by itself
        m_time %= m_totalTime + 1;
    if (m_playTimes != 0 && m_time == 0 && ++m_playedCount >= m_playTimes) {
        FqLayoutTimers().Erase(m_timer, 0);
        TellListener();
    }
}
