// Lets the anchor arithmetic measure any element or draw object through its IFqCalcSizeSupporter.
// Built on the stack for one anchor resolution; a hint of -1 asked by the anchor takes the adapter's
// own hint instead (-1 there too means free).
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "fq/FqAnchor.h"
#include "FqFrame.h"

class CFqCalcSizeAdapter : public VCalcSizeSupporter {
public:
    CFqCalcSizeAdapter(IFqCalcSizeSupporter *object, int widthHint, int heightHint);

    // A zero size when there is no object or it does not measure.
    SIZE CalcSize(int widthHint, int heightHint) override;

private:
    atl::CComPtr<IFqCalcSizeSupporter> m_object;
    int m_widthHint;
    int m_heightHint;
};
