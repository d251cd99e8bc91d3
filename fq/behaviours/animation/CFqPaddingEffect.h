// The padding effect: attached to a frame, it swaps the draw of the frame's padding area: the mouse-on
// draw while the pointer is over the frame or a child of it, the mouse-down draw while the left button
// is pressed on it, the normal draw once the pointer is really outside the frame's screen rectangle
// (after a leave message it polls every 500 ms until then).
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "runtime/CComSinkPtr.h"
#include "runtime/FqTimerSink.h"
#include "elements/base/CFqMsgHookFuncSink.h"
#include "FqAnimation.h"

class CFqPaddingEffect : public CFqElement {
public:
    // What its getters answer for a null out pointer.
    static const HRESULT kNullOutAnswer = E_INVALIDARG;

    CFqPaddingEffect();
    ~CFqPaddingEffect();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Detach() override;
    // Reads its own attributes only (not the element's).
    HRESULT ParseAttributes(IJvData *node) override;

    // The frame, its padding and its padding draw as the normal (and mouse-on and mouse-down) draw.
    void SetFrame(IFqFrame *frame);

    HRESULT put_padding(int left, int top, int right, int bottom);
    HRESULT get_padding(RECT *padding);
    HRESULT put_normalDraw(IFqDraw *draw);
    HRESULT get_normalDraw(IFqDraw **draw);
    HRESULT put_mouseOnDraw(IFqDraw *draw);
    HRESULT get_mouseOnDraw(IFqDraw **draw);
    HRESULT put_mouseDownDraw(IFqDraw *draw);
    HRESULT get_mouseDownDraw(IFqDraw **draw);

    static const UINT kPollTimer = 0, kPollInterval = 500;

private:
    HRESULT OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                       BOOL *passOn);
    void OnTimer(UINT timerId);
    bool PointerInside();
    void Show(IFqDraw *draw);

    atl::CComPtr<IFqFrame> m_target;
    RECT m_padding = {0, 0, 0, 0};
    atl::CComPtr<IFqDraw> m_normalDraw, m_mouseOnDraw, m_mouseDownDraw;
    CFqTimerSinkPtr<CFqPaddingEffect> m_timer;
    CComSinkPtr<CFqMsgHookFuncSink<CFqPaddingEffect>> m_hook;
};
