// A control that shows an animated GIF: the decoded frames come from the process-wide GIF image cache;
// the current frame is drawn into the client rectangle, fitted (never enlarged) or stretched, and a
// timer re-armed at every tick with the current frame's delay advances it, for endless or counted loops.
#pragma once

#include <windows.h>

#include <string>

#include "draw/CFqCachedGifImage.h"
#include "elements/controls/CFqControl.h"
#include "runtime/FqTimerSink.h"
#include "FqGifAnimation.h"

class CFqGifAnimation : public CFqControl {
public:
    static constexpr UINT kTimerId = 1;
    static const DWORD kMinFrameDelay = 100;

    CFqGifAnimation();
    ~CFqGifAnimation();

    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT get_image(BSTR *path);
    HRESULT put_image(BSTR path);
    HRESULT get_drawFlag(BOOL *value);
    HRESULT put_drawFlag(BOOL value);
    HRESULT get_strech(BOOL *value);
    HRESULT put_strech(BOOL value);
    HRESULT get_playCount(int *value);
    HRESULT put_playCount(int value);
    HRESULT Play();
    HRESULT Stop();
    HRESULT Rewind();

    // One tick at the given time (GetTickCount's clock): re-arms, then advances when due.
    void StepAt(DWORD now);
    int GetFrameIndex() const { return m_index; }
    int GetFrameCount() const;
    // 100 ms without an image or outside the frames, else the frame's delay, at least 100 ms.
    DWORD GetFrameDelay(int index) const;
    // Where the current frame goes in the client rectangle.
    RECT FrameTarget(const RECT &client) const;

private:
    void OnTimer(UINT id);
    void Arm(DWORD delay);
    void Paint(HANDLE canvas);

    std::wstring m_path;
    BOOL m_playing;
    BOOL m_drawFlag;
    BOOL m_stretch;
    CFqCachedGifImage m_gif;
    int m_index;
    DWORD m_lastChange;
    int m_playCount;
    int m_changes;
    CFqTimerSinkPtr<CFqGifAnimation> m_sink;
};
