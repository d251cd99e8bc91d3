// The browser container as Velkin's served objects see it, and how it reports to its host.
#pragma once

#include <windows.h>
#include <unknwn.h>

// Who the container reports to (the host proxy, which forwards to Fq).
struct IVelkinContainerHost : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnScriptError() = 0;
    // Whether a page may run the ActiveX control of that class; *allowed stays FALSE when the host
    // cannot say.
    virtual HRESULT STDMETHODCALLTYPE CheckPermitActiveX(REFCLSID clsid, BOOL* allowed) = 0;
};
// {7D3A0C61-58E2-4F1B-9B47-2E6A1C8D5F30}
__CRT_UUID_DECL(IVelkinContainerHost, 0x7D3A0C61, 0x58E2, 0x4F1B, 0x9B, 0x47, 0x2E, 0x6A, 0x1C, 0x8D, 0x5F, 0x30)

struct IVelkinContainer : public IUnknown {
    // Creates the control of that class as a child of parent in that rectangle (window coordinates).
    virtual HRESULT STDMETHODCALLTYPE CreateControl(HWND parent, const RECT* position, REFCLSID clsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE Activate() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetControl(IUnknown** control) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetControlWindow(HWND* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE Resize(const RECT* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // The host (a reference is kept; null lets go).
    virtual HRESULT STDMETHODCALLTYPE SetHost(IVelkinContainerHost* host) = 0;
};
// {2B8E4F17-6C39-4A05-8D12-9F3E7A6B4C21}
__CRT_UUID_DECL(IVelkinContainer, 0x2B8E4F17, 0x6C39, 0x4A05, 0x8D, 0x12, 0x9F, 0x3E, 0x7A, 0x6B, 0x4C, 0x21)
