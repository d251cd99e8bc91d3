// CWinApp: the one application object of a program, and the program entry.
//
// Declare one global object of a class derived from CWinApp; the layer's WinMain/wWinMain (in the
// static library, pulled in by a GUI program) calls AfxWinMain, which runs InitApplication and
// InitInstance; when InitInstance answers FALSE the program ends with ExitInstance's result,
// otherwise Run's message loop runs and its result (ExitInstance's, at WM_QUIT) is the exit code.
//
// The argument list is the process command line split by the shell's rules (AfxGetArgc/AfxGetArgv);
// AfxSetCommandLine replaces it, for hosts and tests that drive an application object in process.
#pragma once

#include "mfc/CWinThread.h"
#include "mfc/CCommandLineInfo.h"

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // Walks arguments 1 .. argc-1: a leading '-' or '/' is removed and marks a flag; each goes to
    // rCmdInfo.ParseParam with the flag mark and whether it is the last argument.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    HINSTANCE m_hInstance;
    LPWSTR m_lpCmdLine; // the command line after the program name
    int m_nCmdShow;
    LPCWSTR m_pszAppName;
    LPCWSTR m_pszExeName;
};

CWinApp* AFXAPI AfxGetApp();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
CWnd* AFXAPI AfxGetMainWnd();
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
// ActiveX controls need nothing more from this layer; kept so start-up code reads as usual.
void AFXAPI AfxEnableControlContainer();
int AFXAPI AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

int AFXAPI AfxGetArgc();
LPWSTR* AFXAPI AfxGetArgv();
// Replaces the argument list (and the application's m_lpCmdLine); null restores the process one.
void AFXAPI AfxSetCommandLine(LPCWSTR lpszCommandLine);
