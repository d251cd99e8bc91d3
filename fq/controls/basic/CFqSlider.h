// The slider: a horizontal track (the control's background) with a thumb child that the user drags or
// places by pressing on the track, a value between a minimum and a maximum read from the thumb's
// place, and an optional foreground drawn from the left edge up to a separate foreground value.
//
// A track with no room for the thumb (client width at most the thumb's) or an empty range moves
// nothing: the value stays at the minimum and no division is made.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqSlider.h"

enum FQ_SLIDER_EVENT {
    FQEVT_SLIDERCHANGED = 1056, // no bag: the user changed the value
};

class CFqSlider : public CFqControl {
public:
    CFqSlider();
    ~CFqSlider();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_toolTip(BSTR text) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT get_foreground(IFqDraw **draw);
    HRESULT put_foreground(IFqDraw *draw);
    HRESULT get_dragBackground(IFqDraw **draw);
    HRESULT put_dragBackground(IFqDraw *draw);
    HRESULT put_dragVisible(BOOL visible);
    HRESULT put_value(int value);
    HRESULT get_value(int *value);
    HRESULT put_foregroundValue(int value);
    HRESULT get_foregroundValue(int *value);
    HRESULT put_range(int rangeMin, int rangeMax);
    HRESULT get_range(int *rangeMin, int *rangeMax);

    IFqSliderDrag *GetThumb() { return m_thumb; } // borrowed
    int GetThumbWidth() const { return m_thumbWidth; }
    RECT GetForegroundRect() const { return m_foregroundRect; }

private:
    // The value for a thumb whose left edge is at left; min when the track has no room.
    int ValueAt(int left);
    // The thumb's left edge for a value inside a non-empty range; 0 when the track has no room.
    int LeftFor(int value);
    void PlaceThumb(int left);
    int Clamp(int value) const;
    // TRUE for the slider's own keys (arrows, page up and down, home, end).
    bool OnKeyDown(DWORD key);
    void OnPaintMsg(tagBaseArg *record);

    atl::CComPtr<IFqDraw> m_foreground;
    atl::CComPtr<IFqSliderDrag> m_thumb;
    int m_min;
    int m_max;
    int m_value;
    int m_foregroundValue;
    int m_thumbWidth;
    RECT m_foregroundRect;
};
