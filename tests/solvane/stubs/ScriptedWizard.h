// The wizard of a scripted update run: it takes the place of the wizard window in a build of the
// update client for tests and the demo. It starts the top workflow, writes every workflow event it
// sees to "wizard.log" beside the program (one line each, UTF-8) and answers the questions a user
// would answer, as "wizard.ini" beside the program says ([Script], each value optional):
//     List=accept|later|decline     the package lists (default accept: every listed package)
//     Mode=0|1|2                    the update mode of a manual update (default 1)
//     Eula=accept|decline           the licence (default accept)
//     ShutApp=close|refuse          an application to close before installing (default close: a
//                                   running copy is ended and the client is marked for a restart)
// The network page is left with its settings as they are. Answers are given from the program's message loop, a moment after the question, as a user would.
#pragma once

#include "TypedEvent.h"
#include "WorkFlowInterfaces.h"

#include <string>

class CUpdateStrategyBase;

class CScriptedWizard : public IUpdateWizard
{
    DECLARE_ALIVE_GUARD()

public:
    CScriptedWizard();
    ~CScriptedWizard() override;

    INT_PTR DoModal() override;
    void RunWithError(LPCWSTR key) override;
    CWnd* GetWindow() override { return nullptr; }
    void OnWorkFlowExit(int exitCode) override;

    static IUpdateWizard* Create();

private:
    enum Question
    {
        ANSWER_NETWORK = 1,
        ANSWER_MODE,
        ANSWER_LIST,
        ANSWER_EULA,
        ANSWER_SHUTAPP,
    };

    void Subscribe();
    void Log(const std::wstring& line);
    void Ask(Question question, const std::wstring& detail = std::wstring());
    void Answer(WPARAM question);
    std::wstring Script(const wchar_t* name, const wchar_t* fallback) const;
    CUpdateStrategyBase* Strategy() const;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Workflow events.
    void OnUIMode(enumUIModePreset mode);
    void OnNetworkStart();
    void OnManualSetup(int show);
    void OnSelfStart();
    void OnSelfVersionFailed();
    void OnSelfQueryFailed();
    void OnSelfConnecting();
    void OnSelfDownload();
    void OnSelfDamaged();
    void OnModuleInfoFailed();
    void OnHookEvent(int which);
    void OnModuleUnhandled();
    void OnQueryStart();
    void OnQueryConnected();
    void OnQueryFailed();
    void OnQueryNoUpdate();
    // Strategy events.
    void OnSelectStart();
    void OnModeSelect(int autoCount, int versionCount, int otherCount);
    void OnListReady(int kind, int reserved);
    void OnDownloadStart();
    void OnDownloadProgress(int index, int phase, double fraction, unsigned long speed);
    void OnDownloadFailed(const wchar_t* key);
    void OnDownloadFinish();
    void OnInstallStart();
    void OnEula();
    void OnInstallProgress(int index, int phase, unsigned long value);
    void OnShutApp(CString name, CString path);
    void OnInstallFailed(const wchar_t* key);
    void OnInstallFinish();
    void OnUnhandled();

    HWND m_window;
    CRITICAL_SECTION m_logLock;
    std::wstring m_folder;
    std::wstring m_shutPath;
    int m_exitCode;
    bool m_done;
};
