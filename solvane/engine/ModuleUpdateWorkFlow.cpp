#include "ModuleUpdateWorkFlow.h"

#include "AUMutex.h"
#include "AUQueryLogic.h"
#include "EngineLog.h"
#include "FileUtil.h"
#include "ExceptionBase.h"
#include "ModuleHelper.h"
#include "RegistryKey.h"
#include "MUQueryLogic.h"
#include "NqUpdateApp.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"
#include "UpdateTaskIO.h"
#include "VUQueryLogic.h"

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define MODULELOG(...) LogWrite(L"ModuleUpdateWorkFlow.cpp", __LINE__, L"CModuleUpdateWorkFlow", 3, kModule, __VA_ARGS__)

// Report types and the fields the module update sets.
const int kReportTypePrompt = 4;
const int kReportTypeForce = 5;
const int kReportFieldManualQuery = 1;
const int kReportFieldVersionQuery = 3;
const int kReportFieldForceFirst = 0;
const int kReportFieldForceResume = 4;

const int kFlag2AskServer = 2;

// Values of the query item of the manual report.
const UINT kManualItemPackages = 2;
const UINT kManualItemCancelled = 0;
const UINT kManualItemNoUpdate = 1;
const UINT kManualItemFailed = 3;
// Values of the query item of the version report.
const UINT kVersionItemAnswered = 0;
const UINT kVersionItemNotAnswered = 1;

// Exit values: where the run ended.
const int kEndedBeforeQuery = 0;
const int kEndedInQuery = 1;
const int kEndedInStrategy = 2;

// "cUpdateFlag" values of the strategies: 1 and 2 ask for a resume of the saved task.
const BYTE kUpdateFlagNone = 0;
const BYTE kUpdateFlagResume = 1;
const BYTE kUpdateFlagResumeRestart = 2;

const int kExitFinished = 0;
const int kExitCancelled = 1;
const int kExitFailed = 2;

}  // namespace

const wchar_t CModuleUpdateWorkFlow::kMainModuleGuid[] = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
const wchar_t CModuleUpdateWorkFlow::kModuleLockPrefix[] = L"{19F85C3C-19D4-4dfc-B23C-9224331B1245}";

CModuleUpdateWorkFlow::CModuleUpdateWorkFlow(CUpdateDataCenter* dataCenter, const CString& ownFolder)
    : m_state(MODULEFLOW_NOT_STARTED), m_parent(nullptr), m_dataCenter(dataCenter), m_valuePending(FALSE),
      m_switchSeen(FALSE), m_ownFolder(ownFolder), m_query(nullptr), m_strategy(nullptr)
{
    if (!m_dataCenter && GetUpdateApp())
        m_dataCenter = GetUpdateApp()->GetDataCenter();
    if (m_ownFolder.IsEmpty())
        m_ownFolder = GetModuleFolder();
}

CModuleUpdateWorkFlow::~CModuleUpdateWorkFlow()
{
    delete m_strategy;
    m_strategy = nullptr;
    delete m_query;
    m_query = nullptr;
}

// Command-line section

BOOL CModuleUpdateWorkFlow::ParseParamFlag(const wchar_t* name)
{
    if (m_valuePending || !name || wcscmp(name, L"G") != 0 || m_switchSeen)
        return FALSE;
    m_valuePending = TRUE;
    m_switchSeen = TRUE;
    m_sectionText += L" /G ";
    return TRUE;
}

BOOL CModuleUpdateWorkFlow::ParseParamNotFlag(const wchar_t* text)
{
    if (!m_valuePending || !text)
        return FALSE;
    m_valuePending = FALSE;
    m_guid = text;
    if (m_dataCenter)
        m_dataCenter->SetMainModuleGUID(text);
    m_sectionText += L"\"";
    m_sectionText += text;
    m_sectionText += L"\" ";
    return TRUE;
}

BOOL CModuleUpdateWorkFlow::IsComplete() { return !m_valuePending && m_switchSeen; }

// Steps

int CModuleUpdateWorkFlow::Start(int, int)
{
    if (!m_dataCenter)
    {
        m_state = MODULEFLOW_EXITING;
        FireEvtCollectModuleInfoFailed();
        Exit(kExitFailed, kEndedBeforeQuery);
        return 1;
    }
    const int mode = m_dataCenter->GetStartMode();
    if (mode != kStartModeManual && mode != kStartModeVersion)
        m_dataCenter->LoadCancelledPkgs();
    m_dataCenter->GetStateReport().SetReportFlag(FALSE);
    if (!CollectModuleInfo())
    {
        m_state = MODULEFLOW_EXITING;
        FireEvtCollectModuleInfoFailed();
        Exit(kExitFailed, kEndedBeforeQuery);
        return 1;
    }
    if (mode != kStartModeRestart)
        m_state = MODULEFLOW_QUERY;
    else if (CreateStrategy() && RestoreUpdateTask())
        m_state = MODULEFLOW_STRATEGY;
    else
    {
        MODULELOG(L"the stored update task cannot be resumed");
        m_state = MODULEFLOW_EXITING;
        FireEvtUnHandleError();
        Exit(kExitFailed, kEndedBeforeQuery);
        return 1;
    }
    PostWorkFlowMessage(this, WFM_NEXT, nullptr, 0);
    return 1;
}

BOOL CModuleUpdateWorkFlow::CollectModuleInfo()
{
    if (!ResolveMainModule())
        return FALSE;
    // A newly added item makes the automatic query ask the server afresh.
    const BOOL automatic = m_dataCenter->GetStartMode() == kStartModeAutomatic;
    if (m_dataCenter->CheckNewItemAdd(automatic) && automatic)
        m_dataCenter->SetStatFlag2(kFlag2AskServer);
    return ReadInstalledModules();
}

BOOL CModuleUpdateWorkFlow::ResolveMainModule()
{
    if (m_guid.CompareNoCase(kMainModuleGuid) != 0)
    {
        MODULELOG(L"unknown main module \"%ls\"", m_guid.GetString());
        return FALSE;
    }
    CString product = m_dataCenter->GetCmdLineProduct();
    if (product.IsEmpty())
        product = ProbeProductName();
    const CString exe = m_ownFolder + product + L".exe";
    m_dataCenter->SetMainModuleProduct(exe, product, 1);
    return TRUE;
}

CString CModuleUpdateWorkFlow::ProbeProductName() const
{
    static const wchar_t* const kProducts[] = {L"Gz", L"Nq"};
    for (const wchar_t* product : kProducts)
    {
        if (IsFileReadable(m_ownFolder + product + L".exe"))
            return product;
    }
    return CString();
}

CString CModuleUpdateWorkFlow::GetModuleLockName(const CString& programPath)
{
    return MakeHashedName(kModuleLockPrefix, programPath);
}

BOOL CModuleUpdateWorkFlow::ReadInstalledModules()
{
    ClientInfo& client = m_dataCenter->GetClientInfo();
    int version = 0;
    WORD sp = 0;
    DWORD kb = 0;
    if (!client.GetVersion(version) || !client.GetSpNumber(sp) || !client.GetKbNumber(kb))
    {
        MODULELOG(L"the installed client's version cannot be read");
        return FALSE;
    }
    m_dataCenter->SetMainModuleVersion(DWORD(version), sp, kb);

    CAUMutex lock;
    if (!lock.Acquire(GetModuleLockName(GetModulePath()), kModuleLockWaitMs, kModuleLockRetries))
    {
        MODULELOG(L"the plug-in list is locked by another program");
        return FALSE;
    }
    CModuleHelper helper;
    const BOOL read = helper.ReadPluginList(GetParentFolder(m_ownFolder) + L"Plugin\\pluginlist.db");
    lock.Release();
    if (read)
        helper.AddPluginModules(m_dataCenter);
    return TRUE;
}

int CModuleUpdateWorkFlow::Next(int, int)
{
    switch (m_state)
    {
    case MODULEFLOW_QUERY:
        if (!CreateQueryLogic() || !m_query)
            break;
        if (!m_query->Init())
        {
            // The wizard hears of the failure through the query logic's own failure event.
            m_query->Finish(QUERYFINISH_FAILED);
            break;
        }
        m_query->QueryUpdate();
        break;
    case MODULEFLOW_STRATEGY:
        if (m_strategy)
            m_strategy->Start();
        break;
    default:
        break;
    }
    return 1;
}

BOOL CModuleUpdateWorkFlow::CreateQueryLogic()
{
    CUpdateQueryBase* query = nullptr;
    switch (m_dataCenter ? m_dataCenter->GetStartMode() : 0)
    {
    case kStartModeManual: query = new (std::nothrow) CMUQueryLogic(this, m_dataCenter); break;
    case kStartModeAutomatic: query = new (std::nothrow) CAUQueryLogic(this, m_dataCenter); break;
    case kStartModeVersion: query = new (std::nothrow) CVUQueryLogic(this, m_dataCenter); break;
    case kStartModeRestart: return TRUE;
    default: return FALSE;
    }
    if (!query)
        return FALSE;
    delete m_query;
    m_query = query;
    FireEvtHookEvent(int(MODULEHOOK_QUERY));
    return TRUE;
}

void CModuleUpdateWorkFlow::OnQueryResult(int code, int value)
{
    if (!PostWorkFlowMessage(this, WFM_RESULT, code, value))
        OnResult(code, value);
}

int CModuleUpdateWorkFlow::OnResult(int code, int value)
{
    (void)value;
    switch (m_state)
    {
    case MODULEFLOW_QUERY:
        ReportQueryResult(code);
        switch (code)
        {
        case QUERYRESULT_PACKAGES:
            if (CreateStrategy())
            {
                m_state = MODULEFLOW_STRATEGY;
                PostWorkFlowMessage(this, WFM_NEXT, nullptr, 0);
            }
            else
            {
                m_state = MODULEFLOW_EXITING;
                FireEvtUnHandleError();
                Exit(kExitFailed, kEndedInQuery);
            }
            break;
        case QUERYRESULT_CANCELLED:
            m_state = MODULEFLOW_EXITING;
            Exit(kExitCancelled, kEndedInQuery);
            break;
        case QUERYRESULT_NO_UPDATE:
            m_state = MODULEFLOW_EXITING;
            Exit(kExitFinished, kEndedInQuery);
            break;
        case QUERYRESULT_FAILED:
            m_state = MODULEFLOW_EXITING;
            Exit(kExitFailed, kEndedInQuery);
            break;
        default:
            m_state = MODULEFLOW_EXITING;
            FireEvtUnHandleError();
            Exit(kExitFailed, kEndedInQuery);
            break;
        }
        break;
    case MODULEFLOW_STRATEGY:
        if (m_strategy)
        {
            m_state = MODULEFLOW_EXITING;
            Exit(code == 0 ? kExitFinished : code == 1 ? kExitCancelled : kExitFailed, kEndedInStrategy);
        }
        break;
    default:
        break;
    }
    return 1;
}

void CModuleUpdateWorkFlow::ReportQueryResult(int code)
{
    CAUStateReport& report = m_dataCenter->GetStateReport();
    const int mode = m_dataCenter->GetStartMode();
    if (mode == kStartModeManual)
    {
        UINT item = kManualItemFailed;
        switch (code)
        {
        case QUERYRESULT_PACKAGES: item = kManualItemPackages; break;
        case QUERYRESULT_CANCELLED: item = kManualItemCancelled; break;
        case QUERYRESULT_NO_UPDATE: item = kManualItemNoUpdate; break;
        default: break;
        }
        report.SetReportField(kReportFieldManualQuery, item);
    }
    else if (mode == kStartModeVersion)
        report.SetReportField(kReportFieldVersionQuery,
                              code == QUERYRESULT_PACKAGES || code == QUERYRESULT_NO_UPDATE ? kVersionItemAnswered
                                                                                           : kVersionItemNotAnswered);
}

BOOL CModuleUpdateWorkFlow::CreateStrategy()
{
    CAUStateReport& report = m_dataCenter->GetStateReport();
    report.SetReportFlag(FALSE);
    const int strategy = m_dataCenter->GetServerUpdateStrategy();
    if (strategy < UPDATESTRATEGY_MANUAL || strategy > UPDATESTRATEGY_VERSION)
    {
        MODULELOG(L"no update strategy %d", strategy);
        return FALSE;
    }
    switch (strategy)
    {
    case UPDATESTRATEGY_AU_PROMPT_DNP:
    case UPDATESTRATEGY_AU_PROMPT_DP:
        report.SelectReportType(kReportTypePrompt);
        break;
    case UPDATESTRATEGY_AU_FORCE_DNP:
        report.SelectReportType(kReportTypeForce);
        if (m_dataCenter->GetStartMode() == kStartModeRestart)
        {
            report.LoadReportParams();
            report.SetReportField(kReportFieldForceResume, 0);
        }
        else
            report.SetReportField(kReportFieldForceFirst, 0);
        break;
    case UPDATESTRATEGY_AU_FORCE_DP:
    case UPDATESTRATEGY_AU_FORCE_NP:
        report.SelectReportType(kReportTypeForce);
        break;
    default:
        break;
    }
    if (strategy >= UPDATESTRATEGY_AU_PROMPT_DNP && strategy <= UPDATESTRATEGY_AU_FORCE_NP)
        FireEvtSetUIModePreset(static_cast<enumUIModePreset>(strategy));
    const PFNCREATEUPDATESTRATEGY factory = GetUpdateStrategyFactory();
    CUpdateStrategyBase* created = factory ? factory(strategy, this) : nullptr;
    if (!created)
    {
        MODULELOG(L"update strategy %d cannot be created", strategy);
        return FALSE;
    }
    delete m_strategy;
    m_strategy = created;
    FireEvtHookEvent(int(MODULEHOOK_STRATEGY));
    return TRUE;
}

int CModuleUpdateWorkFlow::Exit(int code, int value)
{
    if (m_dataCenter)
    {
        CAUStateReport& report = m_dataCenter->GetStateReport();
        const DWORD seconds = (GetTickCount() - m_dataCenter->GetStartTick()) / 1000;
        report.SetReportField(-1, CUpdateCenterWorkFlow::ClampDuration(seconds));
        if (report.IsActive() && report.WriteReportParams())
            report.SetReportFlag(TRUE);
        m_dataCenter->SaveCancelledPkgs();
        report.SetFinishFlag(TRUE);
        BYTE flag = m_dataCenter->GetUpdateFlag();
        if (flag == kUpdateFlagResume || flag == kUpdateFlagResumeRestart)
        {
            if (!SaveUpdateTask())
                flag = kUpdateFlagNone;
            if (!report.GetNextUpdateAndNowRp())
                report.SetFinishFlag(FALSE);
        }
        m_dataCenter->SetStatFlag1(flag);
    }
    if (m_parent)
        PostWorkFlowMessage(m_parent, WFM_CHILDEXIT, code, value);
    return 1;
}

int CModuleUpdateWorkFlow::OnChildExit(int, int) { return 1; }

// The update task

BOOL CModuleUpdateWorkFlow::SaveUpdateTask()
{
    if (!m_strategy)
        return FALSE;
    const CString path = m_dataCenter->GetUpdateTaskDbPath();
    if (path.IsEmpty())
        return FALSE;
    DeleteFileW(path);
    CStringList selected;
    m_strategy->GetPackageList(selected);
    CUpdateTaskIO task;
    BOOL ok = task.SetCurrentActivity(m_strategy->GetActivity()) && task.SetHaveSelectList(!selected.IsEmpty()) &&
              task.SetUpdateStrategy(BYTE(m_dataCenter->GetServerUpdateStrategy())) &&
              task.SetUpdateSwitch(BYTE(m_dataCenter->GetAutoUpdateSetting())) &&
              task.SetVersionUpdate(m_dataCenter->IsVersionUpdate()) &&
              task.WritePkgInfos(m_dataCenter->GetPkgMap());
    if (ok && !selected.IsEmpty())
        ok = task.WriteGuidList(selected);
    if (ok)
        ok = EnsureFolders(path) && task.Save(path);
    if (!ok)
        MODULELOG(L"the update task cannot be saved");
    return ok;
}

BOOL CModuleUpdateWorkFlow::RestoreUpdateTask()
{
    if (!m_strategy)
        return FALSE;
    CUpdateTaskIO task;
    BYTE activity = 0;
    BOOL haveList = FALSE;
    if (!task.Open(m_dataCenter->GetUpdateTaskDbPath()) || !task.GetCurrentActivity(activity) ||
        !task.GetHaveSelectList(haveList))
        return FALSE;
    m_dataCenter->ClearPkgInfos();
    if (!task.ReadPkgInfos(m_dataCenter->GetPkgMap()))
        return FALSE;
    if (!haveList)
    {
        m_strategy->SetActivity(activity);
        return TRUE;
    }
    CStringList guids;
    if (!task.ReadGuidList(guids))
        return FALSE;
    for (POSITION pos = guids.GetHeadPosition(); pos;)
    {
        if (!m_dataCenter->GetPkgInfo(guids.GetNext(pos)))
            return FALSE;
    }
    m_strategy->SetPackageList(guids);
    m_strategy->SetActivity(activity);
    return TRUE;
}

// Modules of the registry

BOOL CModuleUpdateWorkFlow::LoadModulesFromRegistry(LPCWSTR keyPath, int value)
{
    if (!m_dataCenter || !keyPath)
        return FALSE;
    if (!KeyExists(HKEY_LOCAL_MACHINE, keyPath))
        return TRUE;
    CStringList bad;
    try
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath, KEY_READ);
        for (CRegistryKey::SubkeyIterator it = key.BeginSubkeyIteration(); it != key.EndSubkeyIteration(); ++it)
        {
            const CString guid(it.GetName());
            if (m_dataCenter->GetModuleInfo(guid))
                continue;
            try
            {
                CRegistryKey module = key.OpenSubKey(guid, KEY_READ);
                DWORD bitId = 0;
                std::wstring path, alias;
                if (!module.QueryValue(L"BitID", bitId) || !module.QueryValue(L"ModuleVerFilePath", path) ||
                    !module.QueryValue(L"ModuleAliasName", alias))
                    throw CExceptionBase(L"CModuleUpdateWorkFlow::LoadModulesFromRegistry()", ERROR_INVALID_DATA);
                if (bitId < kMinRegistryBitId || bitId > kMaxRegistryBitId)
                    throw CExceptionBase(L"错误的位ID", ERROR_INVALID_DATA);
                m_dataCenter->AddRegistryModule(guid, path.c_str(), alias.c_str(), int(bitId), value);
            }
            catch (const CExceptionBase& e)
            {
                MODULELOG(L"module key %ls skipped: %ls", guid.GetString(), e.GetWhere().c_str());
                bad.AddTail(guid);
            }
        }
    }
    catch (const CExceptionBase& e)
    {
        MODULELOG(L"module keys of %ls cannot be walked: %ls", keyPath, e.GetWhere().c_str());
        return FALSE;
    }
    bad.RemoveAll();
    return TRUE;
}
