// The keyboard focus outline: a dotted (every other pixel) dark grey rectangle, no fill. Controls
// paint it through a half-transparent blend over their focused face.
#pragma once

#include "CFqDraw.h"

class CFqFocusDraw : public CFqDraw {
public:
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    // Its colour never follows the colorize triples.
    HRESULT OnColorizeChanged() override { return E_NOTIMPL; }
};
