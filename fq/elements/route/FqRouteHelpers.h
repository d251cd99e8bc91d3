// Helpers of the message route's two sources: counted fields and interface queries.
#pragma once

#include <windows.h>

namespace FqRoute {

// Stores value (one reference added) in the field, then releases what the field held: the old one's
// release may re-enter and must find the field already changed.
template <class T>
void Hold(T *&field, T *value)
{
    if (value)
        value->AddRef();
    T *old = field;
    field = value;
    if (old)
        old->Release();
}

// Empties the field before releasing its frame, for the same reason.
template <class T>
void Drop(T *&field)
{
    T *old = field;
    field = nullptr;
    if (old)
        old->Release();
}

// The object's interface (one reference), or null.
template <class Q>
Q *QueryAs(IUnknown *object, REFIID iid)
{
    Q *out = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void **>(&out))))
        return nullptr;
    return out;
}

} // namespace FqRoute
