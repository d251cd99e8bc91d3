// What the window element and its receiver need of the window's message route. The route proper
// (created by the route key below) turns window messages into frame messages; until it answers this
// interface, whatever the object factory hands out for the key must.
#pragma once

#include <ole2.h>
#include <windows.h>

#include "FqFrame.h"

// {7900EE1F-EB65-4CAE-97A9-B9065A97A375}: creation key of the message route.
extern const GUID kFqMessageRouteKey;

// {3C4E6A2D-9B1F-4E57-8D0A-6F2B5C7E9A11}
extern const IID IID_IFqWinMsgRoute;

struct IFqWinMsgRoute : public IUnknown {
    // The element whose window this route serves; the route keeps one reference until the window
    // is destroyed.
    virtual HRESULT STDMETHODCALLTYPE SetRootFrame(IFqFrame *root) = 0;
    // One window message. handled FALSE lets the window's previous or default procedure answer.
    virtual HRESULT STDMETHODCALLTYPE HandleWinMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                   LRESULT *result, BOOL *handled) = 0;
    // After the window's last message: the route tells the root frame (FQMSG_WINDOWDESTROYED),
    // detaches it and lets it go.
    virtual HRESULT STDMETHODCALLTYPE OnWindowDestroyed(HWND hwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearMouseFrames() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnOleDragEnter(IDataObject *data, DWORD keys, POINTL point, DWORD *effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnOleDragOver(DWORD keys, POINTL point, DWORD *effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnOleDragLeave() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnOleDragDrop(IDataObject *data, DWORD keys, POINTL point, DWORD *effect) = 0;
};

// The route for a new window (one reference), or null when none can be made.
IFqWinMsgRoute *FqCreateWinMsgRoute();
