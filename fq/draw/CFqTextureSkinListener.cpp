#include "CFqTextureSkinListener.h"

#include <new>

atl::CComPtr<CFqTextureSkinListener> CFqTextureSkinListener::Create(CFqTexture *owner, Callback callback)
{
    atl::CComPtr<CFqTextureSkinListener> made;
    made.Attach(new (std::nothrow) CFqTextureSkinListener(owner, callback)); // born with the one reference handed out here
    return made;
}
