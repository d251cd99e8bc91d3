#include "CFqFocusDraw.h"

namespace {

const COLORREF kFocusColor = RGB(0x37, 0x37, 0x37);
const DWORD kFocusPenWidth = 1;

} // namespace

HRESULT CFqFocusDraw::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!canvas || !rect)
        return E_INVALIDARG;
    LOGBRUSH brush = {BS_SOLID, kFocusColor, 0};
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, kFocusPenWidth, &brush, 0, nullptr);
    if (!pen)
        return E_FAIL;
    GeoRectangle(canvas, rect, pen, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    if (!DeleteObject(pen))
        DeleteObject(pen); // once more: a pen still selected somewhere fails the first time
    return S_OK;
}
