// The implementation base of draw objects that change over time (blend, GIF, Flash): the play controls,
// a play count with the cycles played so far, and the rule that keeps animations cheap: a step repaints
// only the window area where the object was last painted, and only when it has been painted since the
// previous step asked for a repaint.
//
// Slot order after CFqDraw's: Play, Stop, Pause, InvalidateTarget.
#pragma once

#include "CFqDraw.h"

class CFqAnimateDraw : public CFqDraw {
public:
    CFqAnimateDraw();

    virtual HRESULT Play() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // Repaints the remembered window area when painted since the last request, or when forced.
    virtual void InvalidateTarget(BOOL force);

    HRESULT GetPlayedCount(double *value);
    HRESULT get_playCount(double *value);
    HRESULT put_playCount(double value);
    HRESULT get_play(BOOL *value);
    HRESULT put_play(BOOL value);

    // The draw base's attributes, then "playCount" (an integer) and "play" (TRUE plays, FALSE stops).
    HRESULT ParseAnimateAttributes(IJvData *node);

    HWND GetTargetWindow() const { return m_targetWindow; }
    const RECT &GetTargetRect() const { return m_targetRect; }

protected:
    void ResetPlayedCount() { m_played = 0.0; }
    // The painted rectangle in the canvas window's client coordinates; nothing for a canvas without a
    // window.
    void RememberTarget(HPCANVAS canvas, const RECT *painted);

    HWND m_targetWindow;
    RECT m_targetRect;
    double m_playCount;
    double m_played;
    int m_redrawPending;
};
