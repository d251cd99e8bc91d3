// The blend draw object: a foreground painted over a background with a variable opacity, which it can
// animate back and forth (the cross-fade of state backgrounds). One cycle is one fade across the whole
// range 0-255, taking "time" milliseconds; the fade starts toward 0 and turns at each end.
#pragma once

#include "atl/ComPtr.h"

#include "CFqAnimateDraw.h"
#include "runtime/FqTimerSink.h"

class CFqBlendDraw : public CFqAnimateDraw {
public:
    static const UINT kTimerId = 1111;
    static const UINT kTimerInterval = 50;

    CFqBlendDraw();
    ~CFqBlendDraw();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT Pause() override;

    // The larger width and the larger height of background and foreground; S_OK.
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size);

    HRESULT get_foreground(IFqDraw **value);
    HRESULT put_foreground(IFqDraw *value);
    HRESULT get_background(IFqDraw **value);
    HRESULT put_background(IFqDraw *value);
    HRESULT get_alpha(BYTE *value);
    HRESULT put_alpha(BYTE value);
    HRESULT get_time(DWORD *value);
    HRESULT put_time(DWORD value);

    // One animation step as the timer runs it, at the given tick count (tests drive it directly).
    void StepAt(DWORD now);
    double GetCurrentAlpha() const { return m_currentAlpha; }
    DWORD GetLastTick() const { return m_lastTick; }
    bool IsRising() const { return m_rising; }

private:
    void OnTimer(UINT timerId);

    atl::CComPtr<IFqDraw> m_foreground;
    atl::CComPtr<IFqDraw> m_background;
    BYTE m_alpha;
    double m_currentAlpha;
    bool m_rising;
    DWORD m_time;
    DWORD m_lastTick;
    CFqTimerSinkPtr<CFqBlendDraw> m_sink;
};
