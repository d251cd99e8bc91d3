/*
 * Advances m_index through the frames of a cached GIF, and sizing, fitting and painting all use
 * the frame at that index. put_image loads the picture and arms the timer if it has more than one
 * frame; each tick then goes through OnTimer to StepAt, which re-arms first and afterwards decides
 * whether to move on. m_playing records that a multi-frame image was set, and Play and Rewind arm
 * the timer only then. Stop removes the timer but leaves m_playing and the index alone.
 */
#include "CFqGifAnimation.h"

#include "draw/CFqGifDraw.h"
#include "draw/CFqGifImageEntry.h"
#include "draw/FqResourceCaches.h"
#include "fq/FqFrameMsg.h"
#include "elements/kit/FqAttributeReader.h"
#include "layout/FqLayoutTimers.h"
#include "pentrix/Pentrix.h"

CFqGifAnimation::CFqGifAnimation()
    : m_playing(FALSE),
      m_drawFlag(FALSE),
      m_stretch(FALSE),
      m_index(0),
      m_lastChange(0),
      m_playCount(-1),
      m_changes(0)
{
    m_sink.Create(this, &CFqGifAnimation::OnTimer);
    FqLayoutTimers().Erase(m_sink, 0);
}

CFqGifAnimation::~CFqGifAnimation()
{
    // The timer is removed before the sink and the image are let go, so no tick is left to reach
    // an object being destroyed.
    FqLayoutTimers().Erase(m_sink, 0);
    m_sink.Clear();
    m_gif.Reset();
}

HRESULT CFqGifAnimation::Uninit()
{
    FqLayoutTimers().Erase(m_sink, 0);
    // Released GIF images are freed at once from now on (the cache keeps none for reuse).
    FqGifImageCache().SetCapacity(0);
    return CFqControl::Uninit();
}

HRESULT CFqGifAnimation::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Goes through put_image, so the image is loaded and its timer armed during parsing; the other
    // two values are written straight to their fields.
    read.Text(L"image", this, &CFqGifAnimation::put_image);
    read.Bool(L"strech", m_stretch);
    read.Int(L"playCount", m_playCount);
    return S_OK;
}

int CFqGifAnimation::GetFrameCount() const
{
    CFqGifImageEntry *entry = m_gif.GetEntry();
    return entry && entry->GetFrames() ? entry->GetFrameCount() : 0;
}

DWORD CFqGifAnimation::GetFrameDelay(int index) const
{
    CFqGifImageEntry *entry = m_gif.GetEntry();
    const CxImage *frame = entry ? entry->GetFrame(index) : nullptr;
    if (!frame)
        return kMinFrameDelay;
    // The stored delay counts hundredths of a second. A value of 20 gives 200 ms, while 5 gives 50
    // ms and is raised to 100.
    const DWORD delay = frame->GetFrameDelay() * 10;
    return delay < kMinFrameDelay ? kMinFrameDelay : delay;
}

void CFqGifAnimation::Arm(DWORD delay)
{
    // Setting the pair again restarts it: a one-shot wait re-armed at every tick.
    FqLayoutTimers().SetInterval(delay, m_sink, kTimerId);
}

HRESULT CFqGifAnimation::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_FAIL;
    CFqGifImageEntry *entry = m_gif.GetEntry();
    const CxImage *frame = entry ? entry->GetFrame(m_index) : nullptr;
    // Without a frame the caller's size is left untouched and the call still succeeds.
    if (frame) {
        size->cx = static_cast<LONG>(frame->GetWidth());
        size->cy = static_cast<LONG>(frame->GetHeight());
    }
    return S_OK;
}

RECT CFqGifAnimation::FrameTarget(const RECT &client) const
{
    CFqGifImageEntry *entry = m_gif.GetEntry();
    const CxImage *frame = entry ? entry->GetFrame(m_index) : nullptr;
    if (!frame || m_stretch)
        return client;
    return CFqGifDraw::FitFrame(static_cast<int>(frame->GetWidth()), static_cast<int>(frame->GetHeight()), client);
}

void CFqGifAnimation::Paint(HANDLE canvas)
{
    CFqGifImageEntry *entry = m_gif.GetEntry();
    CxImage *frame = entry ? entry->GetFrame(m_index) : nullptr;
    if (!frame || !canvas)
        return;
    // Only fitting works from the frame's own size, so an empty frame is turned away just in that
    // mode.
    if (!m_stretch && (frame->GetWidth() < 1 || frame->GetHeight() < 1))
        return;
    const RECT target = FrameTarget(GetClientRect());
    frame->Draw(GetCanvasHandle(reinterpret_cast<HPCANVAS>(canvas)), target, nullptr, nullptr, m_drawFlag != FALSE);
}

HRESULT CFqGifAnimation::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                        BOOL *continueRoute)
{
    if (record && target && record->dwMsgId == FQMSG_PAINT && atl::IsSameObject(target, GetSelfFrame())) {
        if (record->dwSize >= sizeof(tagPaintArg))
            Paint(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
        // Paint messages for this control end here and do not reach the base class.
        return S_OK;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

void CFqGifAnimation::OnTimer(UINT)
{
    StepAt(GetTickCount());
}

void CFqGifAnimation::StepAt(DWORD now)
{
    // Armed before the tests, so a tick that returns early is still followed by another, and a
    // hidden control moves on once it is visible again.
    Arm(GetFrameDelay(m_index));
    BOOL visible = FALSE;
    IsVisible(&visible);
    const int count = GetFrameCount();
    if (!visible || count <= 0 || m_index >= count)
        return;
    // Zero or a negative count plays endlessly. With 4 frames and a count of 3 the limit is 12
    // changes, which from frame 0 ends on frame 0 again.
    if (m_playCount > 0 && m_changes >= count * m_playCount)
        return;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x54 it
    // is 100.
    if (!m_playing || now - m_lastChange < GetFrameDelay(m_index))
        return;
    ++m_changes;
    m_lastChange = now;
    m_index = (m_index + 1) % count;
    Invalidate(nullptr);
}

HRESULT CFqGifAnimation::get_image(BSTR *path)
{
    // The caller receives a new string and has to free it with SysFreeString.
    if (!path)
        return E_POINTER;
    *path = ::SysAllocString(m_path.c_str());
    return S_OK;
}

HRESULT CFqGifAnimation::put_image(BSTR path)
{
    m_path = path ? path : L"";
    m_gif.SetPath(m_path.c_str());
    // The image must be realized before its frames are counted below. A single frame needs no
    // timer, but the automatic size is renewed in either case.
    m_gif.Realize();
    m_index = 0;
    if (GetFrameCount() > 1) {
        m_playing = TRUE;
        Arm(GetFrameDelay(0));
    }
    InvalidateAutoSize();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqGifAnimation::get_drawFlag(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_drawFlag;
    return S_OK;
}

HRESULT CFqGifAnimation::put_drawFlag(BOOL value)
{
    m_drawFlag = value;
    return S_OK;
}

HRESULT CFqGifAnimation::get_strech(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_stretch;
    return S_OK;
}

HRESULT CFqGifAnimation::put_strech(BOOL value)
{
    m_stretch = value;
    return S_OK;
}

HRESULT CFqGifAnimation::get_playCount(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_playCount;
    return S_OK;
}

HRESULT CFqGifAnimation::put_playCount(int value)
{
    // Changes already counted remain, so a higher limit lets a finished animation continue at the
    // next tick.
    m_playCount = value;
    return S_OK;
}

HRESULT CFqGifAnimation::Play()
{
    // Clearing the count lets a finished animation run again, from the current frame and not from
    // the first.
    m_changes = 0;
    if (m_playing)
        Arm(GetFrameDelay(m_index));
    return S_OK;
}

HRESULT CFqGifAnimation::Stop()
{
    m_changes = 0;
    FqLayoutTimers().Erase(m_sink, 0);
    return S_OK;
}

HRESULT CFqGifAnimation::Rewind()
{
    // Returns to the first frame but keeps the count of changes. Arming the timer also sets a
    // stopped animation going again.
    m_index = 0;
    if (m_playing)
        Arm(GetFrameDelay(0));
    return S_OK;
}
