// The seams between the application, its workflows and the wizard.
#pragma once

#include "CmdLineSection.h"
#include "WorkFlowEngine.h"

// What the update centre tells the wizard: the code with which the run ended (0 to 3).
class CWorkFlowUIInterface
{
public:
    virtual ~CWorkFlowUIInterface() {}
    virtual void OnWorkFlowExit(int code) = 0;
};

// The UI modes the wizard can be asked to show.
enum enumUIModePreset
{
    UIMODE_MANUAL = 0,
    // 1 to 5: the automatic strategies of the same number.
    UIMODE_AU_PROMPT_DNP = 1,
    UIMODE_AU_PROMPT_DP = 2,
    UIMODE_AU_FORCE_DNP = 3,
    UIMODE_AU_FORCE_DP = 4,
    UIMODE_AU_FORCE_NP = 5,
    UIMODE_VERSION = 6,
    UIMODE_AUTOMATIC = 7,
};

// The wizard as the application runs it.
class IUpdateWizard : public CWorkFlowUIInterface
{
public:
    // The modal run; its result is the update centre's exit code, or a failure value (-1).
    virtual INT_PTR DoModal() = 0;
    // Shows the error page with the text of the key until the user closes it.
    virtual void RunWithError(LPCWSTR key) = 0;
    // The native window to make the application's main window; may be null.
    virtual CWnd* GetWindow() = 0;
};

// A child workflow of the update centre: it reports its end to its parent flow with 0x8004.
class IChildWorkFlow : public IWorkFlowBase, public CCmdLineSectionParserInterface
{
public:
    virtual void SetParentFlow(IWorkFlowBase* parent) = 0;
};

class INetworkSetupWorkFlow : public IChildWorkFlow
{
};

// Self-update modes from the command line.
enum
{
    SELFUPDATE_NONE = 0,
    SELFUPDATE_COPY = 1,
    SELFUPDATE_NEWEST = 2,
};

class ISelfUpdateWorkFlow : public IChildWorkFlow
{
public:
    virtual int GetSelfUpdateMode() = 0;
    // The program the instance lock is named after: the "/copy" path, else this program's own.
    virtual CString GetTargetPath() = 0;
    // Writes the start of the relaunch command line: "\"<program>\" <switch> ".
    virtual void BuildRelaunchCommandLine(CString& commandLine) = 0;
    // FALSE when the program of the relaunch is a downloaded one that no longer passes its checks.
    virtual BOOL VerifyRelaunchProgram() = 0;
};

class IModuleUpdateWorkFlow : public IChildWorkFlow
{
public:
    // Appends the module section's rebuilt switches.
    virtual void AppendSwitches(CString& commandLine) = 0;
};

// Creators of the components that later parts of the program supply; any left null makes the
// component missing, and the run ends before any window.
struct tagUPDATECOMPONENTFACTORY
{
    INetworkSetupWorkFlow* (*pfnCreateNetworkSetup)();
    ISelfUpdateWorkFlow* (*pfnCreateSelfUpdate)();
    IModuleUpdateWorkFlow* (*pfnCreateModuleUpdate)();
    IUpdateWizard* (*pfnCreateWizard)();
};
