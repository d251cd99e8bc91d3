/*
 * Drives an update run as a state machine and parses the command-line switches that prepare it.
 * Start sets up the run by its start mode, enters state 1 and posts WFM_NEXT to itself; Next then
 * starts the child that belongs to the state: 1 network setup, 2 self update, 3 module update. A
 * child's end arrives through OnChildExit in OnResult, which either moves to a later state and
 * posts WFM_NEXT again, or enters state 4 and calls Exit. The switches are also collected as text,
 * so that they can be appended to another command line.
 */
#include "UpdateCenterWorkFlow.h"

#include "EngineLog.h"
#include "FileUtil.h"
#include "UpdateDataCenter.h"
#include "UpdateTaskIO.h"

#include <stdlib.h>

namespace {
const wchar_t kManuGeneral[] = L"wAUDPManuGeneral";
}

CUpdateCenterWorkFlow::CUpdateCenterWorkFlow(CUpdateDataCenter* dataCenter, CWorkFlowUIInterface* ui,
                                             INetworkSetupWorkFlow* network, ISelfUpdateWorkFlow* selfUpdate,
                                             IModuleUpdateWorkFlow* moduleUpdate)
    : m_state(0), m_network(network), m_selfUpdate(selfUpdate), m_moduleUpdate(moduleUpdate),
      m_dataCenter(dataCenter), m_ui(ui), m_pending(PENDING_NONE), m_typeGiven(FALSE), m_auGiven(FALSE),
      m_userId(0), m_userIdGiven(FALSE)
{
}

CUpdateCenterWorkFlow::~CUpdateCenterWorkFlow() {}

UINT CUpdateCenterWorkFlow::ClampDuration(DWORD seconds)
{
    if (seconds == 0)
        return 1;
    return seconds > 0xFFFF ? 0xFFFF : UINT(seconds);
}

void CUpdateCenterWorkFlow::RecordDuration()
{
    if (!m_dataCenter)
        return;
    CAUStateReport& report = m_dataCenter->GetStateReport();
    // Unsigned subtraction stays right when the tick counter wraps once between the two readings.
    // 2500 ms gives 2 seconds; 400 ms gives 0, which ClampDuration raises to 1.
    const DWORD seconds = (GetTickCount() - m_dataCenter->GetStartTick()) / 1000;
    report.SetReportField(-1, ClampDuration(seconds));
    if (report.WriteReportParams())
        report.SetReportFlag(TRUE);
}

// Reads all three values before storing the first, so a task file that lacks one leaves the data
// center as it was. Start has already ruled out a null data center.
BOOL CUpdateCenterWorkFlow::LoadResumedTask()
{
    const CString path = m_dataCenter->GetUpdateTaskDbPath();
    if (!IsFileReadable(path))
        return FALSE;
    CUpdateTaskIO task;
    if (!task.Open(path))
        return FALSE;
    BYTE updateSwitch = 0, strategy = 7;
    BOOL versionUpdate = TRUE;
    if (!task.GetUpdateSwitch(updateSwitch) || !task.GetVersionUpdate(versionUpdate) ||
        !task.GetUpdateStrategy(strategy))
        return FALSE;
    m_dataCenter->SetVersionUpdate(versionUpdate);
    m_dataCenter->SetAutoUpdateSetting(updateSwitch);
    m_dataCenter->SetServerUpdateStrategy(strategy);
    return TRUE;
}

int CUpdateCenterWorkFlow::Start(int, int)
{
    if (!m_dataCenter)
    {
        Exit(2, 0);
        return 0;
    }
    CAUStateReport& report = m_dataCenter->GetStateReport();
    // The manual, version and automatic modes set a fixed server strategy (0, 6 and 7); a restart
    // takes it from the task file. A mode outside the four ends the run with code 2 before state 1
    // is entered.
    switch (m_dataCenter->GetStartMode())
    {
    case kStartModeManual:
        report.SetReportFlag(FALSE);
        report.SelectReportType(3);
        report.OrCounter(kManuGeneral, 0);
        FireEvtSetUIModePreset(UIMODE_MANUAL);
        m_dataCenter->SetServerUpdateStrategy(0);
        break;
    case kStartModeVersion:
        report.SetReportFlag(FALSE);
        report.SelectReportType(5);
        report.SetReportField(0, 3);
        FireEvtSetUIModePreset(UIMODE_VERSION);
        m_dataCenter->SetServerUpdateStrategy(6);
        break;
    case kStartModeAutomatic:
        FireEvtSetUIModePreset(UIMODE_AUTOMATIC);
        m_dataCenter->SetServerUpdateStrategy(7);
        // Flag3 keeps the user id of the last automatic run. With 0 stored, a run with /UID 7
        // writes 7, sets Flag2 to 2 and clears the saved cancellations; the next run with /UID 7
        // finds them equal and changes nothing. Without /UID the id compared is 0.
        if (m_userId != m_dataCenter->GetStatFlag3())
        {
            m_dataCenter->SetStatFlag3(m_userId);
            m_dataCenter->SetStatFlag2(2);
            m_dataCenter->ClearCancelledPkgs();
        }
        break;
    case kStartModeRestart:
        if (!LoadResumedTask())
        {
            LogWrite(JV_LOG_HERE, 3, L"Autoupdate", L"restart run without a usable update task");
            Exit(2, 0);
            return 0;
        }
        break;
    default:
        Exit(2, 0);
        return 0;
    }
    // Must be set before the message is handled, since Next chooses the child by the state alone.
    m_state = 1;
    // Flag4 stays 1 in AUStat.ini until Exit writes 0, so a process that ends without Exit leaves
    // it set.
    m_dataCenter->SetStatFlag4(TRUE);
    PostWorkFlowMessage(this, WFM_NEXT, nullptr, 0);
    return 0;
}

int CUpdateCenterWorkFlow::Next(int, int)
{
    switch (m_state)
    {
    case 1:
        // Self update is needed here as well, because its mode helps to choose the setup type.
        if (m_network && m_selfUpdate)
        {
            int setupType = 1;
            const int mode = m_selfUpdate->GetSelfUpdateMode();
            // These two modes force type 2 whatever the start mode is. Otherwise a manual run gets
            // 0, a restart 2 and the rest 1.
            if (mode == SELFUPDATE_COPY || mode == SELFUPDATE_NEWEST)
                setupType = 2;
            else
            {
                switch (m_dataCenter ? m_dataCenter->GetStartMode() : 0)
                {
                case kStartModeManual: setupType = 0; break;
                case kStartModeRestart: setupType = 2; break;
                default: setupType = 1; break;
                }
            }
            PostWorkFlowMessage(m_network, WFM_START, setupType, 0);
        }
        break;
    case 2:
        if (m_selfUpdate)
            PostWorkFlowMessage(m_selfUpdate, WFM_START, nullptr, 0);
        break;
    case 3:
        if (m_moduleUpdate)
            PostWorkFlowMessage(m_moduleUpdate, WFM_START, nullptr, 0);
        break;
    default:
        break;
    }
    return 0;
}

int CUpdateCenterWorkFlow::OnChildExit(int code, int value)
{
    // Results that arrive before the run has started or after it has reached state 4 are dropped,
    // so a late child cannot cause a second Exit.
    if (m_state >= 1 && m_state <= 3)
        return OnResult(code, value);
    return 0;
}

int CUpdateCenterWorkFlow::OnResult(int code, int value)
{
    (void)value;
    const int startMode = m_dataCenter ? m_dataCenter->GetStartMode() : 0;
    CAUStateReport* report = m_dataCenter ? &m_dataCenter->GetStateReport() : nullptr;
    switch (m_state)
    {
    case 1:
        if (code == 0)
        {
            // A restarted run goes from network setup straight to module update and does not
            // repeat the self update.
            m_state = startMode == kStartModeRestart ? 3 : 2;
            PostWorkFlowMessage(this, WFM_NEXT, nullptr, 0);
        }
        else if (code == 1)
        {
            // The report fields are filled before RecordDuration, which ends by writing the report
            // parameters.
            if (report)
            {
                report->SetReportField(0, 1);
                report->OrCounter(kManuGeneral, 2);
                report->SetFinishFlag(TRUE);
            }
            RecordDuration();
            m_state = 4;
            Exit(3, 1);
        }
        else
        {
            m_state = 4;
            Exit(2, 1);
        }
        break;
    case 2:
        // Self update codes: 0 ends the run with exit code 1, 2 goes on to module update, 1 ends
        // with 3, and 3 or another value ends with 2. Code 3 also leaves a report entry in a
        // manual run.
        if (code == 0)
        {
            m_state = 4;
            Exit(1, 2);
        }
        else if (code == 2)
        {
            m_state = 3;
            PostWorkFlowMessage(this, WFM_NEXT, nullptr, 0);
        }
        else if (code == 3)
        {
            if (startMode == kStartModeManual)
            {
                if (report)
                    report->SetReportField(1, 3);
                RecordDuration();
            }
            m_state = 4;
            Exit(2, 2);
        }
        else if (code == 1)
        {
            if (startMode == kStartModeManual || startMode == kStartModeVersion)
            {
                // A manual run stores 0 in field 1, a version run stores 1 in field 3.
                if (report)
                    report->SetReportField(startMode == kStartModeManual ? 1 : 3, startMode == kStartModeManual ? 0 : 1);
                RecordDuration();
            }
            m_state = 4;
            Exit(3, 2);
        }
        else
        {
            m_state = 4;
            Exit(2, 2);
        }
        break;
    case 3:
        m_state = 4;
        // Module update is the last step, so each code ends the run: 0 stays 0, 1 becomes 3, and
        // another value, such as 5, becomes 2.
        Exit(code == 0 ? 0 : code == 1 ? 3 : 2, 3);
        break;
    default:
        break;
    }
    return 1;
}

int CUpdateCenterWorkFlow::Exit(int code, int)
{
    // The status flags are stored before the UI hears of the end. The state is left alone here,
    // which is why OnResult sets it to 4 before calling.
    if (m_dataCenter)
    {
        m_dataCenter->SetStatFlag1(m_dataCenter->GetUpdateFlag());
        m_dataCenter->SetStatFlag4(FALSE);
    }
    if (m_ui)
        m_ui->OnWorkFlowExit(code);
    return 1;
}

BOOL CUpdateCenterWorkFlow::ParseParamFlag(const wchar_t* name)
{
    // A switch still waiting for its value blocks the next one: in "/UID /MU" the MU is refused.
    if (!name || m_pending != PENDING_NONE)
        return FALSE;
    static const struct
    {
        const wchar_t* name;
        int mode;
        const wchar_t* text;
    } kTypes[] = {{L"MU", kStartModeManual, L" /MU "},
                   {L"AU", kStartModeAutomatic, L" /AU "},
                   {L"VU", kStartModeVersion, L" /VU "},
                   {L"RU", kStartModeRestart, L" /RU "}};
    for (const auto& type : kTypes)
    {
        if (wcscmp(name, type.name) != 0)
            continue;
        // One update type per command line; a second is refused even if it repeats the first.
        if (m_typeGiven)
            return FALSE;
        m_typeGiven = TRUE;
        if (m_dataCenter)
            m_dataCenter->SetStartMode(type.mode);
        m_switches += type.text;
        // Of the four types only AU takes a value, so the next text goes to ParseParamNotFlag as
        // the update setting.
        if (type.mode == kStartModeAutomatic)
        {
            m_auGiven = TRUE;
            m_pending = PENDING_AU;
        }
        return TRUE;
    }
    static const struct
    {
        const wchar_t* name;
        int pending;
    } kValued[] = {{L"UID", PENDING_UID}, {L"I", PENDING_IDENTITY}, {L"LCID", PENDING_LCID},
                   {L"PathFlag", PENDING_PATHFLAG}};
    for (const auto& valued : kValued)
    {
        if (wcscmp(name, valued.name) == 0)
        {
            m_pending = valued.pending;
            m_switches += L" /";
            m_switches += valued.name;
            m_switches += L" ";
            return TRUE;
        }
    }
    if (wcscmp(name, L"Nq") == 0 || wcscmp(name, L"Gz") == 0)
    {
        if (m_dataCenter)
            m_dataCenter->SetCmdLineProduct(name);
        m_switches += L" /";
        m_switches += name;
        m_switches += L" ";
        return TRUE;
    }
    // Accepted and kept in the switch text, but it sets nothing else and waits for no value.
    if (wcscmp(name, L"PathHash") == 0)
    {
        m_switches += L" /PathHash ";
        return TRUE;
    }
    return FALSE;
}

BOOL CUpdateCenterWorkFlow::ParseParamNotFlag(const wchar_t* text)
{
    if (m_pending == PENDING_NONE || !text)
        return FALSE;
    switch (m_pending)
    {
    case PENDING_AU:
        if (m_dataCenter)
            m_dataCenter->SetAutoUpdateSetting(int(_wtol(text)));
        break;
    case PENDING_UID:
        m_userId = UINT(_wtol(text));
        m_userIdGiven = TRUE;
        break;
    case PENDING_IDENTITY:
        if (m_dataCenter)
            m_dataCenter->SetClientIdentity(text);
        break;
    case PENDING_LCID:
        if (m_dataCenter)
            m_dataCenter->SetLanguageId(DWORD(_wtol(text)));
        break;
    case PENDING_PATHFLAG:
        if (m_dataCenter)
            m_dataCenter->SetPathFlag(text);
        break;
    }
    // The text as given is kept, not the parsed number, and quoted so that it remains one argument
    // when the switches are appended elsewhere.
    m_switches += QuoteArgument(text);
    m_switches += L" ";
    m_pending = PENDING_NONE;
    return TRUE;
}

BOOL CUpdateCenterWorkFlow::IsComplete()
{
    // An automatic run also needs a user id: "/AU 1" alone is incomplete, "/AU 1 /UID 7" is
    // complete, and "/MU" is enough by itself.
    return m_pending == PENDING_NONE && m_typeGiven && (!m_auGiven || m_userIdGiven);
}
