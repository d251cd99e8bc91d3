// The module update: collects what is installed, asks the query logic of the start mode which
// packages are newer and hands them to the update strategy of the run; saves the task of an
// interrupted update and restores it in a restart run ("RU").
#pragma once

#include "TypedEvent.h"
#include "UpdateQueryBase.h"
#include "UpdateStrategyBase.h"
#include "WorkFlowInterfaces.h"

class CUpdateDataCenter;

// States of the module update.
enum
{
    MODULEFLOW_NOT_STARTED = 0,
    MODULEFLOW_QUERY = 1,
    MODULEFLOW_STRATEGY = 2,
    MODULEFLOW_EXITING = 3,
};

// EvtHookEvent arguments.
enum
{
    MODULEHOOK_STRATEGY = 0,
    MODULEHOOK_QUERY = 1,
};

class CModuleUpdateWorkFlow : public IModuleUpdateWorkFlow, public IUpdateQueryResult, public IUpdateStrategyExit
{
    DECLARE_TYPED_EVENT0(CollectModuleInfoFailed)
    DECLARE_TYPED_EVENT(HookEvent, int)
    DECLARE_TYPED_EVENT0(UnHandleError)
    DECLARE_TYPED_EVENT(SetUIModePreset, enumUIModePreset)

public:
    static const wchar_t kMainModuleGuid[];
    static const wchar_t kModuleLockPrefix[];
    static constexpr DWORD kModuleLockWaitMs = 200;
    static constexpr int kModuleLockRetries = 20;
    static constexpr DWORD kMinRegistryBitId = 2;
    static constexpr DWORD kMaxRegistryBitId = 2048;

    // dataCenter: not owned; null takes the application's. ownFolder: the folder of the running
    // program with a trailing backslash (empty: this program's); the product is probed there and the
    // plug-in list is read from "Plugin\" under its parent.
    explicit CModuleUpdateWorkFlow(CUpdateDataCenter* dataCenter = nullptr, const CString& ownFolder = CString());
    ~CModuleUpdateWorkFlow() override;

    int Start(int a, int b) override;
    int Next(int a, int b) override;
    int OnResult(int code, int value) override;
    int Exit(int code, int value) override;
    int OnChildExit(int code, int value) override;

    BOOL ParseParamNotFlag(const wchar_t* text) override;
    BOOL ParseParamFlag(const wchar_t* name) override;
    BOOL IsComplete() override;

    void SetParentFlow(IWorkFlowBase* parent) override { m_parent = parent; }
    void AppendSwitches(CString& commandLine) override { commandLine += m_sectionText; }
    void AppendSectionText(CString& text) const { text += m_sectionText; }

    // The query reports on the download library's thread; its result is taken up on the UI thread
    // (the strategy it leads to owns windows there).
    void OnQueryResult(int code, int value) override;
    void OnStrategyExit(int code, int value) override { OnResult(code, value); }

    // Borrowed; owned by this object; null until created.
    CUpdateQueryBase* GetQueryLogic() const { return m_query; }
    CUpdateStrategyBase* GetStrategy() const { return m_strategy; }
    int GetState() const { return m_state; }

    BOOL CollectModuleInfo();
    BOOL ResolveMainModule();
    CString ProbeProductName() const;
    BOOL ReadInstalledModules();
    BOOL CreateQueryLogic();
    BOOL CreateStrategy();
    BOOL SaveUpdateTask();
    BOOL RestoreUpdateTask();
    void ReportQueryResult(int code);
    // The modules of the sub-keys (module GUIDs) of a key under HKEY_LOCAL_MACHINE that the module map
    // does not hold yet, each marked with value; no step of the run calls it. A sub-key that cannot be
    // read, or whose BitID is outside 2 to 2048, is skipped. FALSE when the key cannot be walked.
    BOOL LoadModulesFromRegistry(LPCWSTR keyPath, int value);

    // The name of the mutex around the plug-in list: the prefix and the MD5 of the program's path.
    static CString GetModuleLockName(const CString& programPath);

private:
    CModuleUpdateWorkFlow(const CModuleUpdateWorkFlow&) = delete;
    CModuleUpdateWorkFlow& operator=(const CModuleUpdateWorkFlow&) = delete;

    int m_state;
    IWorkFlowBase* m_parent;  // not owned
    CUpdateDataCenter* m_dataCenter;
    BOOL m_valuePending;
    BOOL m_switchSeen;
    CString m_sectionText;
    CString m_guid;
    CString m_ownFolder;
    CUpdateQueryBase* m_query;
    CUpdateStrategyBase* m_strategy;
};
