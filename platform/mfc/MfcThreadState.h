// Per-thread state of the class layer: the window being created, the creation hook, the message
// being processed, the temporary objects made by FromHandle, and the thread's CWinThread.
#pragma once

#include "mfc/CWnd.h"

#include <map>

class CWinThread;

struct MfcThreadState
{
    static MfcThreadState& Get();

    void HookWindowCreate(CWnd* pWnd);
    void UnhookWindowCreate();
    void PruneTempWnds();
    void DeleteTempObjects();

    CWnd* pWndInit = nullptr;
    HHOOK hHookCbt = nullptr;
    int nHookDepth = 0;
    MSG lastMsg = {};
    std::map<HWND, CWnd*> tempWnds;
    std::map<HDC, CDC*> tempDCs;
    std::map<HGDIOBJ, CGdiObject*> tempGdi;
    CWinThread* pThread = nullptr;

    ~MfcThreadState();
};

LPCWSTR MfcRegisterClassName(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon);
LRESULT CALLBACK MfcCbtHook(int nCode, WPARAM wParam, LPARAM lParam);
