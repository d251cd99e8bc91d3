/*
 * Forwards a measuring request to the held object after swapping free hints for the stored ones.
 */
#include "CFqCalcSizeAdapter.h"

namespace {
const int kFreeHint = -1;
}

CFqCalcSizeAdapter::CFqCalcSizeAdapter(IFqCalcSizeSupporter *object, int widthHint, int heightHint)
    : m_object(object), m_widthHint(widthHint), m_heightHint(heightHint)
{
}

SIZE CFqCalcSizeAdapter::CalcSize(int widthHint, int heightHint)
{
    SIZE size = {0, 0};
    if (!m_object)
        return size;
    if (widthHint == kFreeHint)
        widthHint = m_widthHint;
    if (heightHint == kFreeHint)
        heightHint = m_heightHint;
    // The object may have written part of size before failing, so it is zeroed again.
    if (FAILED(m_object->CalcSize(widthHint, heightHint, &size)))
        size = SIZE{0, 0};
    return size;
}
