// Proxy of Fq's browser-event receiver, and the browser's event sink that feeds it. Six events are
// sent; the rest are answered without a call. A frame travels as a number (the identity of its
// object), never as a pointer; post data, which cannot travel, is sent empty.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "mirrane/JvOPCallObject.h"

class CJvOPWebBrowserEvents : public CJvOPCallObjectBase, public IDispatch {
public:
    CJvOPWebBrowserEvents() : CJvOPCallObjectBase(true) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CJvOPCallObjectBase::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CJvOPCallObjectBase::Release(); }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

    // The number a frame travels as.
    static DWORD FrameIdentity(IUnknown* frame);
};
