// The generic action: what a trigger starts, stops and pauses by name; it does nothing itself
// (E_NOTIMPL). The UI action derives it and drives storyboards.
#pragma once

#include "CFqAnimationElement.h"

class CFqAction : public CFqAnimationElement {
public:
    CFqAction();
    ~CFqAction();

    virtual HRESULT Start();
    virtual HRESULT Stop();
    virtual HRESULT Pause();
};
