// Creation and query helpers of the window family.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqElement.h"
#include "FqFrame.h"
#include "jv/JvString.h"

namespace FqWindows {

// A new object of the registry under the key, as the key's interface; null when it cannot be made.
template <class I>
atl::CComPtr<I> NewObject(REFIID key)
{
    atl::CComPtr<I> object;
    Util::Fq::CreateObject(key, object);
    return object;
}

// The object's interface, or null.
template <class I>
atl::CComPtr<I> QueryAs(IUnknown *object, REFIID iid)
{
    atl::CComPtr<I> out;
    out.QueryFrom(object, iid);
    return out;
}

inline atl::CComPtr<IFqFrame> FrameOf(IUnknown *object)
{
    return QueryAs<IFqFrame>(object, IID_IFqFrame);
}

inline atl::CComPtr<IFqElement> ElementOf(IUnknown *object)
{
    return QueryAs<IFqElement>(object, IID_IFqElement);
}

// A new BSTR copy of the text in *out; E_INVALIDARG for a null out pointer.
inline HRESULT CopyOut(const CJvStringW &value, BSTR *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = ::SysAllocString(value.GetString());
    return S_OK;
}

} // namespace FqWindows
