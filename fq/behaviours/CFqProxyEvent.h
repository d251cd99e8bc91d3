// The event object behind a proxy's event property (OnSize, OnClick ...): one handler, a script
// function, called with the event's arguments. Scripts reach it by the property getter and call
// attachEvent and detachEvent on it by name; assigning to the property attaches too. Its IDispatch is
// written by hand: two names, no type information.
//
// The proxy holds its event objects by reference and they hold nothing of the proxy, so a script that
// kept an event object past its proxy still holds a live object.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "atl/ComPtr.h"
#include "runtime/CFqRefSink.h"

#include "FqScriptProxies.h"

class CFqProxyEvent : public CFqRefSink<IFqProxyEvent, &IID_IFqProxyEvent> {
public:
    enum : DISPID { kDispidAttachEvent = 0, kDispidDetachEvent = 1 };

    // A new event object without a handler, one reference for the caller.
    static atl::CComPtr<CFqProxyEvent> Create();

    STDMETHOD(GetTypeInfoCount)(UINT *count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *excepInfo, UINT *argErr) override;

    // VT_DISPATCH or VT_UNKNOWN (asked for IDispatch) replaces the handler; E_FAIL for any other type,
    // the handler kept.
    STDMETHOD(attachEvent)(VARIANT value) override;
    STDMETHOD(detachEvent)(VARIANT *value) override;

    // Calls the handler, when there is one, with the arguments in the order the script function takes
    // them. Its result is not looked at.
    void Fire(const VARIANT *args = nullptr, UINT count = 0);

    // The property getter's answer: this object as VT_DISPATCH with a new reference.
    HRESULT GetAsVariant(VARIANT *out);

private:
    CFqProxyEvent() = default;

    atl::CComPtr<IDispatch> m_handler;
};
