#include "CFqDrawColorizeListener.h"

#include <new>

atl::CComPtr<CFqDrawColorizeListener> CFqDrawColorizeListener::Create(CFqDraw *owner, Callback callback)
{
    atl::CComPtr<CFqDrawColorizeListener> made;
    made.Attach(new (std::nothrow) CFqDrawColorizeListener(owner, callback)); // born with the one reference handed out here
    return made;
}
