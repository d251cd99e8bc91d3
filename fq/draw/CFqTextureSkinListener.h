// A texture's subscription to skin changes (see CFqCallbackListener).
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"

#include "CFqCallbackListener.h"
#include "FqDraw.h"

class CFqTexture;

class CFqTextureSkinListener final
    : public CFqCallbackListener<IFqSkinChangeListener, &IID_IFqSkinChangeListener, CFqTexture> {
public:
    // A new listener, or null when none could be made.
    static atl::CComPtr<CFqTextureSkinListener> Create(CFqTexture *owner, Callback callback);

    STDMETHOD(OnSkinChanged)() override { return Notify(); }

private:
    CFqTextureSkinListener(CFqTexture *owner, Callback callback) : CFqCallbackListener(owner, callback) {}
    ~CFqTextureSkinListener() override = default;
};
