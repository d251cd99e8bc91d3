// The progress bar: the foreground draw fills the client rectangle from the left in proportion to the
// position within the range; the frame's background is the track. No input or events of its own.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqProgress.h"

class CFqProgress : public CFqControl {
public:
    CFqProgress();
    ~CFqProgress();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT put_range(UINT rangeMin, UINT rangeMax);
    HRESULT get_range(UINT *rangeMin, UINT *rangeMax);
    HRESULT put_position(UINT position);
    HRESULT get_position(UINT *position);
    HRESULT get_foreground(IFqDraw **draw);
    HRESULT put_foreground(IFqDraw *draw);

    RECT GetBarRect() const { return m_barRect; }

private:
    atl::CComPtr<IFqDraw> m_foreground;
    UINT m_rangeMin;
    UINT m_rangeMax;
    UINT m_position;
    RECT m_barRect;
};
