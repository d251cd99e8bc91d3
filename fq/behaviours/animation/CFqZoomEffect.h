// The zoom effect: attached to a frame, it grows the frame by step pixels (width and height) every
// 20 ms while the pointer is over it, up to zoom pixels (a negative zoom shrinks it, repainting each
// tick), and takes it back after the pointer leaves. The size it grows from is read when the pointer
// enters an unzoomed frame; a re-entry while it shrinks goes on from where it is.
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "runtime/CComSinkPtr.h"
#include "runtime/FqTimerSink.h"
#include "elements/base/CFqMsgHookFuncSink.h"
#include "FqAnimation.h"

class CFqZoomEffect : public CFqElement {
public:
    CFqZoomEffect();
    ~CFqZoomEffect();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Detach() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT put_zoom(int zoom);
    HRESULT get_zoom(int *zoom);
    HRESULT put_step(UINT step);
    HRESULT get_step(UINT *step);

    int Offset() const { return m_offset; }
    static const UINT kGrowTimer = 1, kShrinkTimer = 2, kInterval = 20;

private:
    HRESULT OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                       BOOL *passOn);
    void OnTimer(UINT timerId);
    void ApplySize(bool repaint);

    atl::CComPtr<IFqFrame> m_target;
    SIZE m_base = {0, 0};
    UINT m_step = 2;
    int m_offset = 0;
    int m_zoom = 10;
    CComSinkPtr<CFqMsgHookFuncSink<CFqZoomEffect>> m_hook;
    CFqTimerSinkPtr<CFqZoomEffect> m_timer;
};
