#include "CFqTextureSkinListener.h"

#include <new>

CFqTextureSkinListener *CFqTextureSkinListener::Create(CFqTexture *owner, Callback callback)
{
    return new (std::nothrow) CFqTextureSkinListener(owner, callback);
}
