/*
 * Shows an image file's frames in a rectangle and steps through them on a timer. Changes that
 * affect the frames only update the image description and set a dirty flag; the next paint,
 * measurement, frame count or Play realises them, arming the timer for two frames or more unless
 * stopped. A timer step arms the next one and, once the current frame's delay is over, advances
 * the index and invalidates the window of the last paint, so that Draw shows the new frame.
 */
#include "CFqGifDraw.h"

#include "fq/FqMetadataApi.h"
#include "mirrane/JvTimer.h"

#include "CFqGifImageEntry.h"

CFqGifDraw::CFqGifDraw()
    : m_animated(false), m_smooth(false), m_dirty(false), m_stopped(false), m_frameIndex(0), m_lastStep(0)
{
    m_sink.Create(this, &CFqGifDraw::OnTimer);
    ListenToColorize();
}

CFqGifDraw::~CFqGifDraw()
{
    // The timer lets go of the sink, and the sink of this object, before the members go; a late
    // tick could otherwise call OnTimer on a destroyed object.
    if (m_sink) {
        JvTimer::EraseTimerCallback(m_sink, 0);
        m_sink.Clear();
    }
    m_desc.Reset();
}

HRESULT CFqGifDraw::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    BOOL flag = FALSE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"cache", &flag))) {
        m_desc.SetCache(flag);
        MarkDirty();
    }
    wchar_t *file = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"file", &file))) {
        put_file(file);
        Util::Metadata::FreeData(file);
    }
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"gray", &flag))) {
        m_desc.SetGray(flag);
        MarkDirty();
    }
    ParseAnimateAttributes(node);
    return S_OK;
}

int CFqGifDraw::FrameCount() const
{
    CFqGifImageEntry *entry = m_desc.GetEntry();
    return entry && entry->GetFrames() ? entry->GetFrameCount() : 0;
}

void CFqGifDraw::Realize()
{
    if (!m_dirty)
        return;
    m_desc.Realize();
    // Cleared whatever the description brought, so a file without frames is not tried again at
    // each paint, only after the next MarkDirty.
    m_dirty = false;
    if (FrameCount() < 2) {
        m_animated = false;
        if (m_sink)
            JvTimer::EraseTimerCallback(m_sink, 0);
        return;
    }
    m_animated = true;
    // A stopped object stays still when its attributes change, until Play.
    if (!m_stopped && m_sink)
        JvTimer::SetTimeout(GetFrameDelay(m_frameIndex), m_sink, kTimerId);
}

DWORD CFqGifDraw::GetFrameDelay(int index) const
{
    CFqGifImageEntry *entry = m_desc.GetEntry();
    const CxImage *frame = entry ? entry->GetFrame(index) : nullptr;
    if (!frame)
        return kMinFrameDelay;
    // A stored 5 gives 50 and is raised to 100; a stored 25 gives 250.
    const DWORD delay = frame->GetFrameDelay() * 10;
    return delay < kMinFrameDelay ? kMinFrameDelay : delay;
}

// Negative amounts make InflateRect pull in both opposite sides, which centres the frame. A 200 x
// 100 frame in a 100 x 100 rectangle becomes 100 x 50: dx stays 0 and dy is (50 - 100) / 2 = -25.
RECT CFqGifDraw::FitFrame(int w, int h, const RECT &rect)
{
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    int dx = 0;
    if (w > rw || h > rh) {
        // Shrink with the aspect kept; long long because the products of two sides can pass 2^31.
        if (static_cast<long long>(rh) * w < static_cast<long long>(rw) * h) {
            w = static_cast<int>(static_cast<long long>(rh) * w / h);
            h = rh;
            dx = w < rw ? (w - rw) / 2 : 0;
        } else {
            h = static_cast<int>(static_cast<long long>(rw) * h / w);
        }
    } else {
        dx = w < rw ? (w - rw) / 2 : 0;
    }
    const int dy = h < rh ? (h - rh) / 2 : 0;
    RECT target = rect;
    InflateRect(&target, dx, dy);
    return target;
}

HRESULT CFqGifDraw::Draw(HPCANVAS canvas, const RECT *rect)
{
    Realize();
    CFqGifImageEntry *entry = m_desc.GetEntry();
    CxImage *frame = entry ? entry->GetFrame(m_frameIndex) : nullptr;
    if (!frame || !canvas || !rect)
        return S_OK;
    const int w = static_cast<int>(frame->GetWidth()), h = static_cast<int>(frame->GetHeight());
    if (w <= 0 || h <= 0)
        return S_OK;
    RECT target = FitFrame(w, h, *rect);
    frame->Draw(GetCanvasHandle(canvas), target, nullptr, nullptr, m_smooth);
    // StepAt advances nothing until this has given it a window to invalidate.
    RememberTarget(canvas, &target);
    m_redrawPending = 1;
    return S_OK;
}

void CFqGifDraw::OnTimer(UINT timerId)
{
    if (timerId == kTimerId)
        StepAt(GetTickCount());
}

void CFqGifDraw::StepAt(DWORD now)
{
    // Armed before the checks, so that the early returns below still leave a next step scheduled;
    // the Stop branch takes it away again.
    if (m_sink)
        JvTimer::SetTimeout(GetFrameDelay(m_frameIndex), m_sink, kTimerId);
    if (!m_desc.GetEntry() || !GetTargetWindow())
        return;
    if (m_playCount > 0 && m_played > m_playCount) {
        Stop();
        InvalidateTarget(FALSE);
        return;
    }
    const int count = FrameCount();
    if (count <= 0 || m_frameIndex >= count)
        return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000060
    // is 112 ms.
    if (!m_animated || now - m_lastStep < GetFrameDelay(m_frameIndex))
        return;
    m_frameIndex = (m_frameIndex + 1) % count;
    m_lastStep = now;
    // With 4 frames a step adds 0.25, so one round through them adds 1.
    m_played += 1.0 / count;
    InvalidateTarget(FALSE);
}

HRESULT CFqGifDraw::Play()
{
    m_stopped = false;
    Realize();
    if (m_animated && m_sink)
        JvTimer::SetTimeout(GetFrameDelay(m_frameIndex), m_sink, kTimerId);
    return S_OK;
}

HRESULT CFqGifDraw::Stop()
{
    m_stopped = true;
    if (m_sink)
        JvTimer::EraseTimerCallback(m_sink, 0);
    m_frameIndex = 0;
    ResetPlayedCount();
    return S_OK;
}

// Keeps the frame index and the played count, so Play goes on from the same frame, while Stop goes
// back to the first.
HRESULT CFqGifDraw::Pause()
{
    if (m_sink)
        JvTimer::EraseTimerCallback(m_sink, 0);
    return S_OK;
}

HRESULT CFqGifDraw::put_colorize(BOOL value)
{
    m_desc.SetColorize(value);
    CFqDraw::put_colorize(value);
    MarkDirty();
    return S_OK;
}

HRESULT CFqGifDraw::get_colorize(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_desc.GetColorize();
    return S_OK;
}

HRESULT CFqGifDraw::OnColorizeChanged()
{
    // The colour is applied at decode, so a repaint alone would show the old one.
    MarkDirty();
    return S_OK;
}

HRESULT CFqGifDraw::CalcSize(int, int, SIZE *size)
{
    Realize();
    if (!size)
        return E_FAIL;
    CFqGifImageEntry *entry = m_desc.GetEntry();
    const CxImage *frame = entry ? entry->GetFrame(m_frameIndex) : nullptr;
    if (frame) {
        size->cx = static_cast<LONG>(frame->GetWidth());
        size->cy = static_cast<LONG>(frame->GetHeight());
    }
    return S_OK;
}

HRESULT CFqGifDraw::get_file(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = SysAllocString(m_file.GetString());
    return S_OK;
}

HRESULT CFqGifDraw::put_file(BSTR value)
{
    m_file = value ? value : L"";
    m_desc.SetPath(m_file);
    MarkDirty();
    // An index kept from a longer file could lie past the new end, where GetFrame gives null and
    // nothing is painted.
    m_frameIndex = 0;
    return S_OK;
}

HRESULT CFqGifDraw::get_gray(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_desc.GetGray();
    return S_OK;
}

HRESULT CFqGifDraw::put_gray(BOOL value)
{
    m_desc.SetGray(value);
    MarkDirty();
    return S_OK;
}

HRESULT CFqGifDraw::get_smooth(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_smooth ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqGifDraw::put_smooth(BOOL value)
{
    m_smooth = value != FALSE;
    return S_OK;
}

HRESULT CFqGifDraw::get_cache(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_desc.GetCache();
    return S_OK;
}

HRESULT CFqGifDraw::put_cache(BOOL value)
{
    m_desc.SetCache(value);
    MarkDirty();
    return S_OK;
}

HRESULT CFqGifDraw::GetFrameCount(int *count)
{
    if (!count)
        return E_POINTER;
    // Counting realises the object, so it can load the file and start the timer.
    Realize();
    if (!m_desc.GetEntry()) {
        *count = 0;
        return S_FALSE;
    }
    *count = FrameCount();
    return S_OK;
}

HRESULT CFqGifDraw::Reload()
{
    return m_desc.Reload() ? S_OK : E_FAIL;
}
