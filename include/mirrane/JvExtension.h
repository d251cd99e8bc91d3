// The extension framework as modules reach it: a platform-core service (looked up on the platform
// core by the GUID of what it serves) gives extension points by index; a point lists its extensions;
// each extension hands out its agent for a service GUID, an object answering the interface that
// service names.
//
// The platform serves such services itself (Util::Extension::AddServiceAgent, JvExtensionFramework.h);
// a host may also register its own on the platform core (IJvCore::RegisterService).
//
// Callers take what they are given with a reference. A point that fails to give the extension at an
// index ends a walk over its extensions; an extension without an agent for a service is skipped.
#pragma once

#include <windows.h>
#include <unknwn.h>

struct IJvExtensionPoint;

// What a platform-core service of the extension framework answers.
struct IJvExtensionService : public IUnknown
{
    // The extension point at index (0 is the service's own point).
    virtual HRESULT STDMETHODCALLTYPE GetExtensionPoint(int index, IJvExtensionPoint** ppPoint) = 0;
};

// {3A5F0C61-9E2B-4D87-8C1A-6B40F2D9E713}
__CRT_UUID_DECL(IJvExtensionService, 0x3A5F0C61, 0x9E2B, 0x4D87, 0x8C, 0x1A, 0x6B, 0x40, 0xF2, 0xD9, 0xE7,
                0x13)
#define IID_IJvExtensionService __uuidof(IJvExtensionService)

// The extensions plugged into one point, in their order.
struct IJvExtensionPoint : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetExtensionCount(int* pCount) = 0;
    // The extension at index, as the interface riid (IID_IJvExtension).
    virtual HRESULT STDMETHODCALLTYPE GetExtension(int index, REFIID riid, void** ppv) = 0;
};

// {B8E4D2A7-5C39-4F16-A0D3-91C7E25B4F80}
__CRT_UUID_DECL(IJvExtensionPoint, 0xB8E4D2A7, 0x5C39, 0x4F16, 0xA0, 0xD3, 0x91, 0xC7, 0xE2, 0x5B, 0x4F, 0x80)
#define IID_IJvExtensionPoint __uuidof(IJvExtensionPoint)

// One extension.
struct IJvExtension : public IUnknown
{
    // The extension's agent for the service; fails when the extension has none. Callers query it for
    // the agent interface that service names.
    virtual HRESULT STDMETHODCALLTYPE GetAgent(REFGUID service, IUnknown** ppAgent) = 0;
};

// {E65CE72A-4611-4AD3-ABF0-23CB3D38DC8E}
__CRT_UUID_DECL(IJvExtension, 0xE65CE72A, 0x4611, 0x4AD3, 0xAB, 0xF0, 0x23, 0xCB, 0x3D, 0x38, 0xDC, 0x8E)
#define IID_IJvExtension __uuidof(IJvExtension)

// ---- the user-action report: controls tell it the report id of what the user clicked.

// {419029C6-A178-4BCF-A2A6-7B45FDAE71C1}: the service, and the service GUID its agents are asked by.
static const GUID SID_JvUserActionReport = {
    0x419029C6, 0xA178, 0x4BCF, {0xA2, 0xA6, 0x7B, 0x45, 0xFD, 0xAE, 0x71, 0xC1}};

// The agent an extension gives for SID_JvUserActionReport.
struct IJvUserActionAgent : public IUnknown
{
    // The user acted on the element whose report id this is. The result is not looked at.
    virtual HRESULT STDMETHODCALLTYPE ReportUserAction(LPCWSTR reportId) = 0;
};

// {6D2B9E14-0F7A-4C58-B3E6-2A95D18C7F4B}
__CRT_UUID_DECL(IJvUserActionAgent, 0x6D2B9E14, 0x0F7A, 0x4C58, 0xB3, 0xE6, 0x2A, 0x95, 0xD1, 0x8C, 0x7F,
                0x4B)
#define IID_IJvUserActionAgent __uuidof(IJvUserActionAgent)

// ---- the popup listeners: the framework manager tells them about every popup it adds and removes.

// {48F78E76-EA8C-4007-B9E2-69CE07D2DA1F}: the service, and the service GUID its agents are asked by.
static const GUID SID_JvPopupListener = {
    0x48F78E76, 0xEA8C, 0x4007, {0xB9, 0xE2, 0x69, 0xCE, 0x07, 0xD2, 0xDA, 0x1F}};

// The agent an extension gives for SID_JvPopupListener. popup is the framework's popup element,
// borrowed for the call. Results are not looked at.
struct IJvPopupListenerAgent : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE OnPopupAdded(IUnknown* popup) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnPopupRemoved(IUnknown* popup) = 0;
};

// {C3A1E6F2-7B54-4D09-9E18-5F2B6A0D3C47}
__CRT_UUID_DECL(IJvPopupListenerAgent, 0xC3A1E6F2, 0x7B54, 0x4D09, 0x9E, 0x18, 0x5F, 0x2B, 0x6A, 0x0D, 0x3C,
                0x47)
#define IID_IJvPopupListenerAgent __uuidof(IJvPopupListenerAgent)
