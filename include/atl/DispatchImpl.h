// IDispatch of a dual interface T, driven by its type library:
//     class CFoo : ..., public IDispatchImpl<IFoo, &IID_IFoo, &LIBID_FooLib> { ... };
// plibid may be null: the module's own library id is used.
#pragma once
#include "atl/ComTypeInfoHolder.h"

namespace atl {

template <class T, const IID* piid, const GUID* plibid = nullptr, WORD wMajor = 1, WORD wMinor = 0>
class IDispatchImpl : public T {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** ppInfo) override
    {
        return s_info.GetTypeInfo(index, lcid, ppInfo);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return s_info.GetIDsOfNames(riid, names, count, lcid, ids);
    }
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excepInfo, UINT* argErr) override
    {
        return s_info.Invoke(static_cast<T*>(this), id, riid, lcid, flags, params,
                             result, excepInfo, argErr);
    }

protected:
    static CComTypeInfoHolder s_info;
};

template <class T, const IID* piid, const GUID* plibid, WORD wMajor, WORD wMinor>
CComTypeInfoHolder IDispatchImpl<T, piid, plibid, wMajor, wMinor>::s_info = {piid, plibid, wMajor, wMinor,
                                                                             nullptr, nullptr};

}  // namespace atl
