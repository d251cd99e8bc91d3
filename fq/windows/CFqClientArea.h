// The standard window's client area: a plain control holding the markup's ordinary children, which can
// leave its own background unpainted.
#pragma once

#include "elements/controls/CFqControl.h"
#include "FqStandardWin.h"

class CFqClientArea : public CFqControl {
public:
    CFqClientArea();

    HRESULT Uninit() override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT put_drawClientBkg(BOOL value);
    HRESULT get_drawClientBkg(BOOL *value);

private:
    BOOL m_drawClientBkg;
};
