// A draw object's subscription to colorize changes: a small reference-counted listener that calls its
// owner back. The owner (not counted) clears the link before it is destroyed, so a notification that
// still arrives afterwards does nothing.
#pragma once

#include <windows.h>

#include "FqDraw.h"

class CFqDraw;

class CFqDrawColorizeListener : public IFqColorizeListener {
public:
    typedef HRESULT (CFqDraw::*Callback)();

    // A new listener with one reference for the caller.
    static CFqDrawColorizeListener *Create(CFqDraw *owner, Callback callback);

    // Null owner or callback: notifications answer S_OK and call nothing.
    void SetOwner(CFqDraw *owner, Callback callback);

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // No type information: the listener is called through its virtual table only.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *excepInfo, UINT *argErr) override;

    STDMETHOD(OnColorizeChanged)() override;
    STDMETHOD(Reserved)() override;

private:
    CFqDrawColorizeListener(CFqDraw *owner, Callback callback);
    ~CFqDrawColorizeListener() = default;

    LONG m_ref;
    CFqDraw *m_owner;
    Callback m_callback;
};
