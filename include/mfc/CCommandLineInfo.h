// CCommandLineInfo: receives the program's arguments one by one (CWinApp::ParseCommandLine) and keeps
// the standard shell fields. ParseParam is the hook a derived class overrides to take its own
// switches and hand the rest to this class.
//
// Standard handling (names without their '-' or '/' prefix, compared ignoring case):
//   flags  "pt" print-to, "p" print, "Register"/"Regserver" register, "Unregister"/"Unregserver"
//          unregister, "dde" DDE, "Embedding" embedded run, "Automation" automation run; "dde",
//          "Embedding" and "Automation" clear the OLE user-control mark, "Embedding" and "Automation"
//          also clear the splash flag; other names change nothing.
//   values the first becomes the file name; after "pt" the next ones the printer, driver and port.
//   last   a file name with no other command makes the command FileOpen, and the splash flag is set
//          unless the run is embedded or automated.
#pragma once

#include "mfc/CObject.h"
#include "mfc/CString.h"

class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    virtual void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    BOOL m_bRegisterPerUser;
    enum
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const wchar_t* pszParam);
    void ParseParamNotFlag(const wchar_t* pszParam);
    void ParseLast(BOOL bLast);
};

// The OLE user-control mark (TRUE unless a standard flag cleared it).
void AFXAPI AfxOleSetUserCtrl(BOOL bUserCtrl);
BOOL AFXAPI AfxOleGetUserCtrl();
