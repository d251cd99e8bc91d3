#include "CFqDrawColorizeListener.h"

#include <new>

CFqDrawColorizeListener *CFqDrawColorizeListener::Create(CFqDraw *owner, Callback callback)
{
    return new (std::nothrow) CFqDrawColorizeListener(owner, callback);
}
