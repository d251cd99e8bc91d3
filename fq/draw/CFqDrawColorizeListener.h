// A draw object's subscription to colorize changes (see CFqCallbackListener).
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"

#include "CFqCallbackListener.h"
#include "FqDraw.h"

class CFqDraw;

class CFqDrawColorizeListener
    : public CFqCallbackListener<IFqColorizeListener, &IID_IFqColorizeListener, CFqDraw> {
public:
    // A new listener, or null when none could be made.
    static atl::CComPtr<CFqDrawColorizeListener> Create(CFqDraw *owner, Callback callback);

    STDMETHOD(OnColorizeChanged)() override { return Notify(); }
    STDMETHOD(Reserved)() override { return S_OK; }

private:
    CFqDrawColorizeListener(CFqDraw *owner, Callback callback) : CFqCallbackListener(owner, callback) {}
    ~CFqDrawColorizeListener() override = default;
};
