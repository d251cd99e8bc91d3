// Values the wizard's windows share: colours, geometry and the messages between them.
#pragma once

#include <windows.h>

// Page and dialog background, RGB(236, 233, 216).
const COLORREF WIZARD_BACKGROUND_COLOR = RGB(236, 233, 216);

const int WIZARD_CLIENT_WIDTH = 413;
const int WIZARD_CLIENT_HEIGHT = 279;
const int WIZARD_PAGE_X = 105;
const int WIZARD_PAGE_Y = 3;
const int WIZARD_PAGE_WIDTH = 308;
const int WIZARD_PAGE_HEIGHT = 240;

// The wizard's own messages.
const UINT WM_WIZARD_START = WM_APP + 1;
const UINT WM_WIZARD_START_WITH_ERROR = WM_APP + 2;
// Steps that other threads hand to the wizard's thread: a download progress step, a connection test result.
const UINT WM_WIZARD_DOWNLOAD_STEP = WM_APP + 3;
const UINT WM_WIZARD_TEST_RESULT = WM_APP + 4;
const UINT WM_TRAYHELPER_CALLBACK = WM_APP + 1000;
const UINT WM_EURAPAGE_READY = WM_USER + 50;
const UINT WM_CHECKTREE_CLICK = WM_USER + 500;

// The balloon-click notification of the tray icon (NIN_BALLOONUSERCLICK).
const UINT TRAY_NIN_BALLOONSHOW = WM_USER + 2;
const UINT TRAY_NIN_BALLOONTIMEOUT = WM_USER + 4;
const UINT TRAY_NIN_BALLOONUSERCLICK = WM_USER + 5;

// Log module of the tray icon and balloon records.
#define WIZARD_TRAY_LOG_MODULE L"BallonTip:"
const int WIZARD_LOG_LEVEL = 3;
