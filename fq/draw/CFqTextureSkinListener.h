// A texture's subscription to skin changes: a small reference-counted listener that calls its owner
// back. The owner (not counted) clears the link before it is destroyed, so a notification that still
// arrives afterwards does nothing.
#pragma once

#include <windows.h>

#include "FqDraw.h"

class CFqTexture;

class CFqTextureSkinListener final : public IFqSkinChangeListener {
public:
    typedef HRESULT (CFqTexture::*Callback)();

    // A new listener with one reference for the caller.
    static CFqTextureSkinListener *Create(CFqTexture *owner, Callback callback);

    // Null owner or callback: notifications answer S_OK and call nothing.
    void SetOwner(CFqTexture *owner, Callback callback);

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // No type information: the listener is called through its virtual table only.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *excepInfo, UINT *argErr) override;

    STDMETHOD(OnSkinChanged)() override;

private:
    CFqTextureSkinListener(CFqTexture *owner, Callback callback);
    ~CFqTextureSkinListener() = default;

    LONG m_ref;
    CFqTexture *m_owner;
    Callback m_callback;
};
