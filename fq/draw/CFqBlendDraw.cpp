/*
 * Mixes two draw objects by a current opacity and moves that opacity with a timer. Play registers
 * the sink, each tick goes through OnTimer to StepAt, and StepAt changes m_currentAlpha and asks
 * the base class for a repaint; the Draw that follows uses the new value and allows the next
 * repaint request. m_alpha is the configured opacity that Stop returns to, while m_currentAlpha is
 * the one on screen.
 */
#include "CFqBlendDraw.h"

#include <utility>

#include "fq/FqMetadataApi.h"
#include "mirrane/JvTimer.h"

#include "FqFrame.h"

namespace {

// Gives 0 x 0 for a missing draw, one without the size interface or one whose measuring fails, so
// such a draw has no influence on the maximum taken in CalcSize.
SIZE MeasureOf(IFqDraw *draw, int widthHint, int heightHint)
{
    SIZE size = {0, 0};
    if (!draw)
        return size;
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (SUCCEEDED(measure.QueryFrom(draw)) && measure) {
        SIZE measured = {0, 0};
        if (SUCCEEDED(measure->CalcSize(widthHint, heightHint, &measured)))
            size = measured;
    }
    return size;
}

} // namespace

CFqBlendDraw::CFqBlendDraw()
    : m_alpha(255), m_currentAlpha(255.0), m_rising(false), m_time(0), m_lastTick(0)
{
    m_sink.Create(this, &CFqBlendDraw::OnTimer);
}

CFqBlendDraw::~CFqBlendDraw()
{
    // The timer entry and the sink go first, so that no tick is left registered for an object
    // whose draws are being released.
    if (m_sink) {
        JvTimer::EraseTimerCallback(m_sink, 0);
        m_sink.Clear();
    }
    m_foreground = nullptr;
    m_background = nullptr;
}

HRESULT CFqBlendDraw::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    DWORD time = 0;
    // put_time also starts the timer, so "time" alone is enough to animate. It must come before
    // the animate attributes, or play=FALSE could not stop that start.
    if (SUCCEEDED(Util::Metadata::Get(node, L"time", &time)))
        put_time(time);
    ParseAnimateAttributes(node);
    atl::CComPtr<IFqDraw> draw;
    if (SUCCEEDED(Util::Metadata::GetElement(node, L"foreground", &draw)) && draw)
        m_foreground = std::move(draw);
    draw = nullptr;
    if (SUCCEEDED(Util::Metadata::GetElement(node, L"background", &draw)) && draw)
        m_background = std::move(draw);
    // Read after the animate attributes: a Stop in there resets the current opacity to the old
    // m_alpha, and put_alpha then replaces both values.
    BYTE alpha = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"alpha", &alpha)))
        put_alpha(alpha);
    return S_OK;
}

HRESULT CFqBlendDraw::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!canvas || !rect)
        return E_INVALIDARG;
    if (!m_foreground && !m_background)
        return S_OK;
    // Settled on one of the two (no fade between them) over an opaque canvas: the mix is that one
    // drawn straight onto the canvas, so no temporary canvas is made per draw.
    const int settled = static_cast<int>(m_currentAlpha);
    if ((settled >= 255 || settled <= 0) &&
        !(GetCanvasFilter(canvas) & (PX_FILTER_ALPHA | PX_FILTER_KEY))) {
        if (IFqDraw *shown = settled >= 255 ? m_foreground : m_background) // borrowed
            shown->Draw(canvas, rect);
        RememberTarget(canvas, rect);
        m_redrawPending = 1;
        return S_OK;
    }
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // The foreground paints over a copy of what lies under it, so the mix shows the old content too.
    HPCANVAS temporary = (w > 0 && h > 0) ? CreateCanvas(w, h, canvas) : 0;
    const RECT local = {0, 0, w, h};
    if (temporary)
        BlendCanvas(temporary, &local, canvas, rect, 255);
    // The copy above was taken before this call, so the temporary canvas holds the old content and
    // the foreground but no background; the background shows through only as far as the final
    // blend leaves it.
    if (m_background)
        m_background->Draw(canvas, rect);
    if (temporary) {
        if (m_foreground)
            m_foreground->Draw(temporary, &local);
        int alpha = static_cast<int>(m_currentAlpha);
        alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
        BlendCanvas(canvas, rect, temporary, &local, alpha);
        DeleteCanvas(temporary);
    }
    RememberTarget(canvas, rect);
    m_redrawPending = 1;
    return S_OK;
}

HRESULT CFqBlendDraw::Play()
{
    // Restarting the clock keeps time spent paused out of the next step. The old registration is
    // erased before the new one is set, and opacity, direction and played cycles carry on from
    // where they were.
    m_lastTick = GetTickCount();
    if (m_sink) {
        JvTimer::EraseTimerCallback(m_sink, 0);
        JvTimer::SetInterval(kTimerInterval, m_sink, kTimerId);
    }
    return S_OK;
}

HRESULT CFqBlendDraw::Stop()
{
    if (m_sink)
        JvTimer::EraseTimerCallback(m_sink, 0);
    // Unlike Pause, Stop goes back to the configured opacity and forgets the cycles played.
    m_currentAlpha = m_alpha;
    ResetPlayedCount();
    return S_OK;
}

HRESULT CFqBlendDraw::Pause()
{
    if (m_sink)
        JvTimer::EraseTimerCallback(m_sink, 0);
    return S_OK;
}

void CFqBlendDraw::OnTimer(UINT) { StepAt(GetTickCount()); }

void CFqBlendDraw::StepAt(DWORD now)
{
    // A time of 0 means no fade, even while the timer runs; it also keeps the divisions below from
    // dividing by zero.
    if (m_time == 0)
        return;
    // Unsigned subtraction stays correct when the tick count wraps around to 0.
    const DWORD elapsed = now - m_lastTick;
    // At most twenty changes per fade.
    if (m_time / 20 >= elapsed)
        return;
    m_lastTick = now;
    const double sign = m_rising ? 1.0 : -1.0;
    // With a time of 1000, 100 ms elapsed and a falling opacity of 255, next is 255 - 25.5 =
    // 229.5, stored as 229, and m_played grows by 0.1.
    const double next = m_currentAlpha + sign * elapsed * 255.0 / m_time;
    m_played += static_cast<double>(elapsed) / m_time;
    if (next <= 0) {
        m_currentAlpha = 0;
        m_rising = true;
    } else if (next >= 255) {
        m_currentAlpha = 255;
        m_rising = false;
    } else {
        m_currentAlpha = static_cast<int>(next);
    }
    // A count of 0 or less, such as the initial -1, fades without end.
    if (m_playCount > 0 && m_played >= m_playCount) {
        const long whole = static_cast<long>(m_playCount);
        // Each cycle is one fade across the range, so an odd count ends at the opposite opacity:
        // with m_alpha 255, a count of 1 ends at 0 and a count of 2 at 255. Pause is used because
        // Stop would overwrite this end value.
        m_currentAlpha = (whole % 2 == 1) ? 255 - m_alpha : m_alpha;
        Pause();
    }
    InvalidateTarget(FALSE);
}

HRESULT CFqBlendDraw::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_POINTER;
    SIZE back = MeasureOf(m_background, widthHint, heightHint);
    SIZE fore = MeasureOf(m_foreground, widthHint, heightHint);
    size->cx = back.cx > fore.cx ? back.cx : fore.cx;
    size->cy = back.cy > fore.cy ? back.cy : fore.cy;
    return S_OK;
}

HRESULT CFqBlendDraw::get_foreground(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    return m_foreground.CopyTo(value);
}

HRESULT CFqBlendDraw::put_foreground(IFqDraw *value)
{
    m_foreground = value;
    return S_OK;
}

HRESULT CFqBlendDraw::get_background(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    return m_background.CopyTo(value);
}

HRESULT CFqBlendDraw::put_background(IFqDraw *value)
{
    m_background = value;
    return S_OK;
}

HRESULT CFqBlendDraw::get_alpha(BYTE *value)
{
    if (!value)
        return E_POINTER;
    *value = m_alpha;
    return S_OK;
}

HRESULT CFqBlendDraw::put_alpha(BYTE value)
{
    // Both values are set, so a running fade jumps to the new opacity and goes on from there.
    m_alpha = value;
    m_currentAlpha = value;
    return S_OK;
}

HRESULT CFqBlendDraw::get_time(DWORD *value)
{
    if (!value)
        return E_POINTER;
    *value = m_time;
    return S_OK;
}

HRESULT CFqBlendDraw::put_time(DWORD value)
{
    m_time = value;
    Play();
    return S_OK;
}
