// What the browser element's tests and their stand-in for Velkin agree on besides Velkin's own calls.
#pragma once

#include <windows.h>

// The stand-in's control object: "TakeRecord" (by-reference VARIANT: the calls received since the last
// take, one a line), "SendPageMessage" (message, wParam, lParam: "OnWndMsg" to the subclass callback),
// "SendScriptError", "SendNewWindow" (URL: "NewWindow3" to the events callback; records the cancel),
// "HangOnNavigate" (the next "Navigate2" never returns: a host that stopped answering).
// {5E1D0F3A-6C7B-4E2D-9A41-3B8C2F7D6E10}
static const CLSID CLSID_FakeVelkinControl = {0x5E1D0F3A, 0x6C7B, 0x4E2D, {0x9A, 0x41, 0x3B, 0x8C, 0x2F, 0x7D, 0x6E, 0x10}};
#define FAKE_VELKIN_CONTROL_TEXT L"5E1D0F3A-6C7B-4E2D-9A41-3B8C2F7D6E10"
#define FAKE_VELKIN_PROGRAM_FILE L"FakeVelkin.exe"
