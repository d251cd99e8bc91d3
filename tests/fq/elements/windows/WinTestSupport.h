// Shared helpers of the window tests: a stand-in message route handed out for the route key by the
// object factory, new window elements and controls, and a message pump.
#pragma once

#include <windows.h>

#include <vector>

#include "elements/CFqCoWin.h"

// Messages the stand-in route answers itself.
constexpr UINT kMsgAnswered = WM_APP + 1; // handled, result 42
constexpr UINT kMsgPosted = WM_APP + 2;   // recorded only
constexpr UINT kMsgDestroySelf = WM_APP + 4; // the route destroys the window from inside its message
constexpr UINT kMsgDetachRoot = WM_APP + 5;  // the route detaches its root from inside the message

class TestRoute final : public IFqWinMsgRoute {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(SetRootFrame)(IFqFrame *root) override;
    STDMETHOD(HandleWinMsg)(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result, BOOL *handled) override;
    STDMETHOD(OnWindowDestroyed)(HWND hwnd) override;
    STDMETHOD(ClearMouseFrames)() override { ++clears; return S_OK; }
    STDMETHOD(OnOleDragEnter)(IDataObject *, DWORD, POINTL, DWORD *) override { return S_OK; }
    STDMETHOD(OnOleDragOver)(DWORD, POINTL, DWORD *) override { return S_OK; }
    STDMETHOD(OnOleDragLeave)() override { return S_OK; }
    STDMETHOD(OnOleDragDrop)(IDataObject *, DWORD, POINTL, DWORD *) override { return S_OK; }

    // Seen messages of the WM_APP range.
    std::vector<UINT> appMessages;
    IFqFrame *root = nullptr; // one reference
    bool detachOnDestroy = true;
    int destroyed = 0;
    int clears = 0;
    ULONG refs = 1;
};

// Every route the factory made since the last Reset, and whether it makes any.
struct RouteFactory {
    static void Install();
    static void Reset();
    static TestRoute *Last();
    static bool fail;
    static bool keepOnDestroy; // new routes do not detach their root when the window dies
};

IFqWin *NewWin(RECT rect = {0, 0, 0, 0});
IFqControl *NewControl(RECT rect = {0, 0, 10, 10});
CFqWin *WinImpl(IFqWin *win);
void PumpMessages();
// A plain top-level window of its own class; its procedure answers 7 to WM_APP + 3 and counts it.
HWND NewPlainWindow();
extern int g_plainAnswered;
constexpr UINT kMsgPlain = WM_APP + 3;
