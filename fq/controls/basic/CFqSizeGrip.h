// The size grip: over it the window reports the bottom-right sizing border, so the system's own
// sizing runs when the user presses on it. Its look and size are its background draw's.
#pragma once

#include "elements/controls/CFqControl.h"
#include "FqProgress.h"

class CFqSizeGrip : public CFqControl {
public:
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    // The background draw's own measurement; (-1, -1) and E_FAIL without a measurable background.
    HRESULT CalcSizeFromBackground(int widthHint, int heightHint, SIZE *size);
};
