/*
 * Reports the bottom-right sizing border as the control's hit test and takes its measure from the
 * background draw, leaving attaching, parsing and teardown to the base class.
 */
#include "CFqSizeGrip.h"

#include "elements/controls/FqControlSupport.h"

namespace {

const int kHitBottomRight = HTBOTTOMRIGHT;
const SIZE kUnmeasured = {-1, -1};

} // namespace

HRESULT CFqSizeGrip::AttachTo(IFqElement *host, IJvData *metadata)
{
    // Set before the base attaches, so the hit code is already in place while the base runs.
    put_ncHitTest(kHitBottomRight);
    return CFqControl::AttachTo(host, metadata);
}

HRESULT CFqSizeGrip::Uninit()
{
    return CFqControl::Uninit();
}

HRESULT CFqSizeGrip::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    return CFqControl::ParseAttributes(node);
}

HRESULT CFqSizeGrip::CalcSizeFromBackground(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_POINTER;
    *size = kUnmeasured;
    atl::CComPtr<IFqDraw> background;
    if (FAILED(get_background(&background)))
        return E_FAIL;
    return CalcSizeOfPart(background, widthHint, heightHint, size);
}
