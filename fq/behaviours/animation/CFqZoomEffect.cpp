/*
 * Resizes a frame by an offset that two timers move between 0 and m_zoom. The message hook sees
 * the pointer enter or leave and starts one timer after erasing the other, so the offset moves one
 * way at a time. OnTimer steps the offset, holds it at its limit and has ApplySize write the base
 * size plus the offset. AttachTo adds the hook and Detach removes it, both through the frame held
 * in m_target.
 */
#include "CFqZoomEffect.h"

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFrameMsg.h"
#include "layout/FqLayoutTimers.h"

CFqZoomEffect::CFqZoomEffect()
{
    if (CFqMsgHookFuncSink<CFqZoomEffect> *hook = m_hook.Create(this))
        hook->BindHandle(&CFqZoomEffect::OnFrameMsg);
    m_timer.Create(this, &CFqZoomEffect::OnTimer);
}

CFqZoomEffect::~CFqZoomEffect()
{
    FqLayoutTimers().Erase(m_timer, 0);
    m_timer.Clear();
    m_hook.Reset();
    m_target = nullptr;
}

HRESULT CFqZoomEffect::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Int(L"zoom", m_zoom);
    read.UInt(L"step", m_step);
    return S_OK;
}

HRESULT CFqZoomEffect::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> frame(host);
    atl::CComQIPtr<IFqMsgHookSupporter> hooks(host);
    // Both interfaces are needed, one to resize and one to deliver messages; a host lacking either
    // is still attached, but m_target stays as it was and no hook is added.
    if (frame && hooks) {
        m_target = frame;
        hooks->AddMsgHook(m_hook.Get());
    }
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqZoomEffect::Detach()
{
    // The hook is removed first, while m_target still leads to the frame it was added to.
    if (atl::CComQIPtr<IFqMsgHookSupporter> hooks{m_target.p})
        hooks->DelMsgHook(m_hook.Get());
    FqLayoutTimers().Erase(m_timer, 0); // nothing grows a frame that is no longer hooked
    HRESULT hr = CFqElement::Detach();
    atl::CComPtr<IFqFrame> target = std::move(m_target);
    return hr;
}

FQ_FIELD_PROPERTY(CFqZoomEffect, zoom, int, m_zoom)
FQ_FIELD_PROPERTY(CFqZoomEffect, step, UINT, m_step)

HRESULT CFqZoomEffect::OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    if (!record || !m_target || !atl::IsSameObject(target, m_target))
        return 0;
    if (record->dwMsgId == FQMSG_MOUSEENTER) {
        FqLayoutTimers().Erase(m_timer, kShrinkTimer);
        FqLayoutTimers().SetInterval(kInterval, m_timer, kGrowTimer);
        // Only an unzoomed frame shows its own size: read while shrinking, the base would keep the offset.
        if (m_offset == 0)
            m_target->get_size(&m_base);
    } else if (record->dwMsgId == FQMSG_MOUSELEAVE) {
        FqLayoutTimers().Erase(m_timer, kGrowTimer);
        FqLayoutTimers().SetInterval(kInterval, m_timer, kShrinkTimer);
    }
    return 0;
}

void CFqZoomEffect::ApplySize(bool repaint)
{
    // The local reference keeps the frame alive through both calls, even if resizing leads to a
    // Detach.
    atl::CComPtr<IFqFrame> target(m_target);
    if (!target)
        return;
    target->put_size(SIZE{m_base.cx + m_offset, m_base.cy + m_offset});
    if (repaint)
        target->Invalidate(nullptr);
}

void CFqZoomEffect::OnTimer(UINT timerId)
{
    if (m_zoom == 0 || (timerId != kGrowTimer && timerId != kShrinkTimer))
        return;
    // A step of 0 counts as 1, since an offset that never moved would never reach its limit and
    // stop the timer.
    int d = m_step == 0 ? 1 : static_cast<int>(m_step);
    if (m_zoom < 0)
        d = -d;
    const bool shrinking = m_zoom < 0;
    if (timerId == kGrowTimer) {
        m_offset += d;
        // An overshoot is cut to the limit: zoom 5 with step 2 goes 2, 4, then 6 held to 5; zoom
        // -5 goes -2, -4, then -6 held to -5.
        if (shrinking ? m_offset <= m_zoom : m_offset >= m_zoom) {
            m_offset = m_zoom;
            FqLayoutTimers().Erase(m_timer, kGrowTimer);
        }
    } else {
        m_offset -= d;
        // The way back from 5 is 3, 1, then -1 held to 0. The test is strict, so an offset landing
        // exactly on 0 takes one more tick before the timer stops.
        if (shrinking ? m_offset > 0 : m_offset < 0) {
            m_offset = 0;
            FqLayoutTimers().Erase(m_timer, kShrinkTimer);
        }
    }
    ApplySize(shrinking);
}
