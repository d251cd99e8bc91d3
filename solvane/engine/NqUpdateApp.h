// The application object of the update client: owns the data centre, the workflows, the wizard,
// the command-line parser and the instance lock; runs one update and then restarts the client or
// starts the new copy of itself.
#pragma once

#include "CmdLineSection.h"
#include "MutexInstanceLock.h"
#include "UpdateCenterWorkFlow.h"
#include "WorkFlowInterfaces.h"

#include "mfc/CWinApp.h"

class CUpdateDataCenter;

class CVodidodovWinApp : public CCmdLineParserVodidodov, public CWinApp
{
public:
    void ParseCommandLine(CCommandLineInfo& info) override;
};

// Exit codes of runs that end before the wizard.
enum
{
    UPDATEAPP_EXIT_OK = 0,
    UPDATEAPP_EXIT_NO_COMPONENTS = 10,
    UPDATEAPP_EXIT_BAD_COMMAND_LINE = 11,
    UPDATEAPP_EXIT_LOCKED = 12,
};

class CNqUpdateApp : public CVodidodovWinApp
{
public:
    CNqUpdateApp();
    ~CNqUpdateApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Where the workflows and the wizard come from; later parts of the program fill it.
    void SetComponentFactory(const tagUPDATECOMPONENTFACTORY& factory) { m_factory = factory; }

    BOOL CreateComponents();
    void RunUpdate();
    BOOL CheckPendingRestart();
    void RestartClient(BOOL afterWizard);
    void RelaunchSelf();
    BOOL SetLockName();
    void LoadStateReport();
    void FinishStateReport();
    // Deletes the wizard and the workflows (wizard first); the data centre stays.
    void DestroyComponents();

    ISelfUpdateWorkFlow* GetSelfUpdateWorkFlow() const { return m_selfUpdate; }
    IModuleUpdateWorkFlow* GetModuleUpdateWorkFlow() const { return m_moduleUpdate; }
    IWorkFlowBase* GetUpdateCenterWorkFlow() const { return m_center; }
    CUpdateCenterWorkFlow* GetUpdateCenter() const { return m_center; }
    INetworkSetupWorkFlow* GetNetworkSetupWorkFlow() const { return m_network; }
    IUpdateWizard* GetUICenter() const { return m_wizard; }
    CUpdateDataCenter* GetDataCenter() const { return m_dataCenter; }
    CSectionalCmdLineParser& GetParser() { return m_parser; }
    CMutexInstanceLock& GetInstanceLock() { return m_lock; }
    int GetExitCode() const { return m_exitCode; }
    // The command line of the last client restart or relaunch that was started ("" when none).
    const CString& GetLastStartedCommandLine() const { return m_lastStarted; }

private:
    CSectionalCmdLineParser m_parser;
    CMutexInstanceLock m_lock;
    IUpdateWizard* m_wizard;
    ISelfUpdateWorkFlow* m_selfUpdate;
    IModuleUpdateWorkFlow* m_moduleUpdate;
    CUpdateCenterWorkFlow* m_center;
    INetworkSetupWorkFlow* m_network;
    CUpdateDataCenter* m_dataCenter;

    tagUPDATECOMPONENTFACTORY m_factory;
    int m_exitCode;
    BOOL m_rootsMapped;
    BOOL m_comInitialized;
    CString m_lastStarted;
};

CNqUpdateApp* GetUpdateApp();

// "Nq" or "Gz" once the run has found out which client it updates.
extern CString g_strClientProduct;
// Set by the wizard when it closed the client so that a package could be installed.
extern BOOL g_bClientShutForInstall;
