// A site host over a plain IDispatch: the player's dispatch calls, ambient properties and events go to
// the object the Flash element's SetHost was given.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "atl/ComPtr.h"

#include "FqActiveX.h"
#include "runtime/CFqRefSink.h"

class CFqDispatchHost : public CFqRefSink<IActiveXHost, &IID_IActiveXHost> {
public:
    // One reference, the caller's.
    static CFqDispatchHost *Create(IDispatch *target) { return new CFqDispatchHost(target); }

    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *exception, UINT *argumentError) override
    {
        return m_target->Invoke(member, riid, locale, flags, params, result, exception, argumentError);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override
    {
        return m_target->GetIDsOfNames(riid, names, count, locale, ids);
    }

private:
    explicit CFqDispatchHost(IDispatch *target) : m_target(target) {}
    atl::CComPtr<IDispatch> m_target;
};
