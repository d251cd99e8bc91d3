// The slider's thumb: its look is its background (the slider sets it); it draws nothing of its own.
#pragma once

#include "elements/controls/CFqControl.h"
#include "FqSlider.h"

class CFqSliderDrag : public CFqControl {
public:
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
};
