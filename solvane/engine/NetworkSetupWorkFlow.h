// The first child of the update centre: settles the proxy of the run (the wizard's proxy page, the
// stored default or current settings, or the "network" switch), stores it in "sysinfo.db" and tests
// the connection on request.
#pragma once

#include "NqUpdateNetworkInfo.h"
#include "TypedEvent.h"
#include "WorkFlowInterfaces.h"

#include "lorrel/JvHttpDownload.h"

class CUpdateDataCenter;

// Setup types the update centre passes.
enum
{
    NETSETUP_MANUAL = 0,
    NETSETUP_DEFAULT = 1,
    NETSETUP_CURRENT = 2,
};

// Exit codes to the parent flow.
enum
{
    NETSETUP_EXIT_DONE = 0,
    NETSETUP_EXIT_CANCELLED = 1,
    NETSETUP_EXIT_UNKNOWN_TYPE = 2,
};

class CNetworkSetupWorkFlow : public INetworkSetupWorkFlow, public CJvHttpDownloadSink
{
    DECLARE_TYPED_EVENT0(StartNetworkSetup)
    DECLARE_TYPED_EVENT(ManualSetup, int)
    DECLARE_TYPED_EVENT(TestComplete, int)

public:
    // Bounds of the "network" value's decoded size.
    static constexpr int kMaxRecordBytes = 4096;
    static constexpr BYTE kRecordVersion = 1;

    // dataCenter: not owned; names "sysinfo.db" and holds the state report.
    explicit CNetworkSetupWorkFlow(CUpdateDataCenter* dataCenter);
    ~CNetworkSetupWorkFlow() override;

    // IWorkFlowBase
    int Start(int setupType, int unused) override;
    int Next(int a, int b) override;
    int OnResult(int a, int b) override;
    int Exit(int code, int value) override;
    int OnChildExit(int a, int b) override;
    void SetParentFlow(IWorkFlowBase* parent) override { m_parent = parent; }

    // The command-line section: "network" and its value.
    BOOL ParseParamNotFlag(const wchar_t* text) override;
    BOOL ParseParamFlag(const wchar_t* name) override;
    BOOL IsComplete() override { return !m_valuePending; }

    // The wizard's proxy page.
    void Cancel();
    void SetProxyType(int type);
    void SetProxyServer(LPCWSTR address, WORD port);
    void SetProxyAuth(BOOL auth, LPCWSTR user, LPCWSTR password);
    BOOL SaveProxySettings(BOOL asDefault);
    BOOL LoadProxySettings(BOOL useDefault);
    void InitProxySettings();
    void FinishSetup(BOOL asDefault);
    void TestConnection();

    // Decodes a "network" value into the network settings; FALSE (type 1 set) when it is absent or
    // malformed. A password in the record is never taken: it comes from the protected store.
    BOOL DecodeCommandLineProxy(const CString& base64);

    int GetSetupType() const { return m_setupType; }
    BOOL IsStarted() const { return m_started; }
    BOOL IsTestRunning() const { return m_test != nullptr; }

    // CJvHttpDownloadSink (the connection test, on the download thread)
    void OnDownloadProgress(CJvHttpDownload* download, DWORD done, DWORD total) override;
    void OnDownloadComplete(CJvHttpDownload* download, int code) override;

private:
    CNetworkSetupWorkFlow(const CNetworkSetupWorkFlow&) = delete;
    CNetworkSetupWorkFlow& operator=(const CNetworkSetupWorkFlow&) = delete;

    void FinishTest(int code);
    void DeleteTestFile() const;
    // The stored password of user, from the current set or else the default set; "" when none.
    CString StoredPassword(const CString& user) const;

    CUpdateDataCenter* m_dataCenter;
    IWorkFlowBase* m_parent;
    int m_setupType;
    BOOL m_started;
    BOOL m_valuePending;
    BOOL m_valueReceived;
    CString m_value;
    BOOL m_commandLineValid;
    CJvHttpDownload* m_test;  // owned; null while no test runs
};
