// The top workflow of an update run: prepares the run by its update type, then runs the network
// setup, self update and module update in turn and ends with the code that decides the restart.
#pragma once

#include "TypedEvent.h"
#include "WorkFlowInterfaces.h"

class CUpdateDataCenter;

class CUpdateCenterWorkFlow : public IWorkFlowBase, public CCmdLineSectionParserInterface
{
    DECLARE_TYPED_EVENT(SetUIModePreset, enumUIModePreset)

public:
    // None of the pointers is owned; any may be null.
    CUpdateCenterWorkFlow(CUpdateDataCenter* dataCenter, CWorkFlowUIInterface* ui, INetworkSetupWorkFlow* network,
                          ISelfUpdateWorkFlow* selfUpdate, IModuleUpdateWorkFlow* moduleUpdate);
    ~CUpdateCenterWorkFlow() override;

    int Start(int a, int b) override;
    int Next(int a, int b) override;
    int OnResult(int code, int value) override;
    int Exit(int code, int value) override;
    int OnChildExit(int code, int value) override;

    int GetState() const { return m_state; }

    BOOL ParseParamNotFlag(const wchar_t* text) override;
    BOOL ParseParamFlag(const wchar_t* name) override;
    BOOL IsComplete() override;

    void AppendSwitches(CString& commandLine) const { commandLine += m_switches; }
    const CString& GetSwitches() const { return m_switches; }
    UINT GetUserId() const { return m_userId; }
    BOOL HasUserId() const { return m_userIdGiven; }

    // Seconds as recorded: 0 becomes 1, more than 0xFFFF becomes 0xFFFF.
    static UINT ClampDuration(DWORD seconds);

private:
    enum
    {
        PENDING_NONE = 0,
        PENDING_AU = 1,
        PENDING_UID = 2,
        PENDING_IDENTITY = 3,
        PENDING_LCID = 4,
        PENDING_PATHFLAG = 5,
    };

    void RecordDuration();
    BOOL LoadResumedTask();

    int m_state;
    INetworkSetupWorkFlow* m_network;
    ISelfUpdateWorkFlow* m_selfUpdate;
    IModuleUpdateWorkFlow* m_moduleUpdate;
    CUpdateDataCenter* m_dataCenter;
    CWorkFlowUIInterface* m_ui;

    int m_pending;
    BOOL m_typeGiven;
    BOOL m_auGiven;
    CString m_switches;
    UINT m_userId;
    BOOL m_userIdGiven;
};
