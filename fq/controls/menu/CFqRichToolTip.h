// The rich tooltip: a floating window whose content is a tree of child elements from markup, bound to
// a target frame. Pointer moves over the target's sensitive area arm a delay; when it runs out with the
// pointer still there, the tooltip sizes itself to its children and shows next to the pointer inside
// the monitor's work area, then polls the pointer until it has left both the area and the tooltip. The
// delay and the poll run on the layout family's timer service (ids 1 and 2).
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqMsgHookMap.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "layout/FqLayoutTimers.h"
#include "FqRichToolTip.h"

class CFqRichToolTip : public CFqFloatingWnd {
public:
    CFqRichToolTip();
    ~CFqRichToolTip();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    HRESULT get_initialTime(UINT *ms);
    HRESULT put_initialTime(UINT ms);
    HRESULT get_showTime(UINT *ms);
    HRESULT put_showTime(UINT ms);
    HRESULT get_offset(int *x, int *y);
    HRESULT put_offset(int x, int y);
    HRESULT get_autoSize(BOOL *value);
    HRESULT put_autoSize(BOOL value);
    HRESULT get_toolRect(RECT *rect);
    HRESULT put_toolRect(int left, int top, int right, int bottom);
    HRESULT put_target(IFqFrame *frame);
    HRESULT Popup();
    HRESULT get_target(IFqFrame **frame);

    static constexpr UINT kDelayTimer = 1;
    static constexpr UINT kPollTimer = 2;

private:
    HRESULT OnTargetMouseMove(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);
    void OnTimer(UINT id);
    void Show(BOOL show);
    bool CursorInHotRect() const;
    void Forget(IFqFrame *child);

    UINT m_showTime;
    UINT m_initialTime;
    BOOL m_autoSize;
    RECT m_toolRect;
    RECT m_hotRect;
    POINT m_offset;
    std::vector<atl::CComPtr<IFqFrame>> m_children;
    CFqTimerSinkPtr<CFqRichToolTip> m_timer;
    CFqMsgHookMap<CFqRichToolTip> m_hooks;
    atl::CComPtr<IFqFrame> m_target;
};
