// The GIF draw object: paints an image file into a rectangle, shrunk to fit with its aspect kept and
// centred (never enlarged), and plays an animated GIF's frames with the delays stored in the file
// (100 ms at least). Frames come from the process-wide GIF image cache, greyed and colorized at decode.
// Any other image format the platform decodes is one still frame.
//
// A new object animates once it is realised (first paint, measure or frame-count request), without
// Play; frames advance only after a paint into a window's canvas (the animated-draw base's target).
#pragma once

#include "atl/ComPtr.h"

#include "CFqAnimateDraw.h"
#include "CFqCachedGifImage.h"
#include "runtime/FqTimerSink.h"

class CFqGifDraw : public CFqAnimateDraw {
public:
    static const UINT kTimerId = 1;
    static const DWORD kMinFrameDelay = 100;

    CFqGifDraw();
    ~CFqGifDraw();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT put_colorize(BOOL value) override;
    HRESULT get_colorize(BOOL *value) override;
    HRESULT OnColorizeChanged() override;

    // The current frame's size whatever the hints; nothing written without frames. E_FAIL without out.
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size);

    HRESULT get_file(BSTR *value);
    HRESULT put_file(BSTR value);
    HRESULT get_gray(BOOL *value);
    HRESULT put_gray(BOOL value);
    HRESULT get_smooth(BOOL *value);
    HRESULT put_smooth(BOOL value);
    HRESULT get_cache(BOOL *value);
    HRESULT put_cache(BOOL value);
    // S_OK with the frame count when an entry is held, else 0 and S_FALSE.
    HRESULT GetFrameCount(int *count);
    HRESULT Reload();

    // The delay of frame index in milliseconds: the stored hundredths times 10, 100 at least.
    DWORD GetFrameDelay(int index) const;
    // One timer step at the given tick count (tests drive it directly).
    void StepAt(DWORD now);
    int GetFrameIndex() const { return m_frameIndex; }
    bool IsAnimated() const { return m_animated; }
    // The fitted target rectangle of a w x h frame in rect (the paint rule, for tests).
    static RECT FitFrame(int w, int h, const RECT &rect);

private:
    void Realize();
    void MarkDirty() { m_dirty = true; }
    void OnTimer(UINT timerId);
    int FrameCount() const;

    CJvStringW m_file;
    bool m_animated;
    bool m_smooth;
    bool m_dirty;
    bool m_stopped;
    CFqCachedGifImage m_desc;
    int m_frameIndex;
    DWORD m_lastStep;
    CFqTimerSinkPtr<CFqGifDraw> m_sink; // cut off from this object before it goes
};
