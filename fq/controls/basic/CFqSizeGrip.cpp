#include "CFqSizeGrip.h"

namespace {

const int kHitBottomRight = HTBOTTOMRIGHT;
const SIZE kUnmeasured = {-1, -1};

} // namespace

HRESULT CFqSizeGrip::AttachTo(IFqElement *host, IJvData *metadata)
{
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
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (FAILED(get_background(&background)) || !background ||
        FAILED(background->QueryInterface(IID_IFqCalcSizeSupporter, reinterpret_cast<void **>(&measure))) || !measure)
        return E_FAIL;
    return measure->CalcSize(widthHint, heightHint, size);
}
