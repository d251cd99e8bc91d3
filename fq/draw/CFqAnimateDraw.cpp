/*
 * Links painting to animation steps. A derived Draw calls RememberTarget and sets m_redrawPending
 * to 1; the next step calls InvalidateTarget, which invalidates that area and clears the flag, so
 * further unforced steps ask for nothing until the object is painted again.
 */
#include "CFqAnimateDraw.h"

#include "fq/FqMetadataApi.h"

CFqAnimateDraw::CFqAnimateDraw()
    : m_targetWindow(nullptr), m_targetRect(), m_playCount(-1.0), m_played(0.0), m_redrawPending(1)
{
}

void CFqAnimateDraw::InvalidateTarget(BOOL force)
{
    if (m_redrawPending != 1 && !force)
        return;
    // The window may have been destroyed since the last paint, so a dead handle is forgotten here
    // and the next successful RememberTarget supplies a new one.
    if (m_targetWindow && IsWindow(m_targetWindow))
        InvalidateRect(m_targetWindow, &m_targetRect, FALSE);
    else
        m_targetWindow = nullptr;
    m_redrawPending = 0;
}

void CFqAnimateDraw::RememberTarget(HPCANVAS canvas, const RECT *painted)
{
    HWND window = GetCanvasWindow(canvas);
    if (!window || !painted)
        return;
    POINT origin = {};
    GetWindowOrg(canvas, &origin);
    m_targetRect = *painted;
    // Canvas to client coordinates: with the window origin at (10, 20), a painted corner at (15,
    // 30) is stored as (5, 10).
    OffsetRect(&m_targetRect, -origin.x, -origin.y);
    m_targetWindow = window;
}

HRESULT CFqAnimateDraw::GetPlayedCount(double *value)
{
    if (!value)
        return E_POINTER;
    *value = m_played;
    return S_OK;
}

HRESULT CFqAnimateDraw::get_playCount(double *value)
{
    if (!value)
        return E_POINTER;
    *value = m_playCount;
    return S_OK;
}

HRESULT CFqAnimateDraw::put_playCount(double value)
{
    m_playCount = value;
    return S_OK;
}

HRESULT CFqAnimateDraw::get_play(BOOL *) { return E_NOTIMPL; }

HRESULT CFqAnimateDraw::put_play(BOOL value)
{
    if (value)
        Play();
    else
        Stop();
    return S_OK;
}

HRESULT CFqAnimateDraw::ParseAnimateAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqDraw::ParseAttributes(node);
    int count = 0;
    // Read before "play", so that Play or Stop already runs with the new count in place.
    if (SUCCEEDED(Util::Metadata::Get(node, L"playCount", &count)))
        m_playCount = count;
    BOOL play = FALSE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"play", &play))) {
        if (play)
            Play();
        else
            Stop();
    }
    return S_OK;
}
