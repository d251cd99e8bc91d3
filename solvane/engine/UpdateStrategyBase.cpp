/*
 * Carries one update run through its stages: a list of package guids is selected, downloaded,
 * verified and then installed, with the results written to the data centre's state report. Start
 * enters the stage named by m_activity, and m_index points at the package in work in both the
 * download and the install stage. Downloads and installs run asynchronously, so each step starts
 * something and returns, and the matching callback (OnTransferEnded, OnUnZipFinished,
 * OnInstallResult) decides between the next package, a retry and failure. ResetCurrentIndex must
 * come before a walk over the list. The run's end is handed to the owner through NotifyExit.
 */
#include "UpdateStrategyBase.h"

#include "AppUtil.h"
#include "DependencyHandler.h"
#include "EngineLog.h"
#include "FileUtil.h"
#include "NqUpdateApp.h"
#include "NqUpdateNetworkInfo.h"
#include "PackageSignature.h"
#include "QueryKeyToken.h"
#include "UpdateDataCenter.h"

#include "EngineSettings.h"

#include "atl/ComPtr.h"
#include "common/StreamDigests.h"
#include "lorrel/JvNetwork.h"
#include "mfc/MfcConvert.h"

namespace {

// Stays null until SetUpdateStrategyFactory is called, so users of the getter have to expect null.
PFNCREATEUPDATESTRATEGY g_strategyFactory = nullptr;

const wchar_t kModule[] = L"AutoUpdate";
// Has to be a macro: __LINE__ then gives the line of the logging call, where a function would log
// its own line each time.
#define STRATEGYLOG(...) LogWrite(L"UpdateStrategyBase.cpp", __LINE__, L"CUpdateStrategyBase", 3, kModule, __VA_ARGS__)

const UINT kGbkCodePage = 936;
// CheckFileHash answers.
const int kHashMissing = 0;
const int kHashWrong = 1;
const int kHashEqual = 2;
// Proxy types of "cProxy_Type".
const BYTE kProxyNone = 0;
const BYTE kProxyBrowser = 5;
// HTTP end codes.
const int kHttpCancelled = JVHTTP_END_CANCELLED;
const BYTE kTypePluginSetup = 3;
const BYTE kTypePluginInstaller = 4;

// Both types are handed to the separate plug-in installer program instead of being unpacked and
// run as a setup. They differ in OrderForInstall, where only kTypePluginInstaller goes to the end
// of the list.
BOOL IsPluginInstallerType(const tagUPDATEPKGINFO& pkg)
{
    return pkg.cPACKAGE_TYPE == kTypePluginSetup || pkg.cPACKAGE_TYPE == kTypePluginInstaller;
}

// The length test comes first because Right(4) of a shorter name would give the whole name. The
// comparison ignores case, so "A.EXE" passes, and so does a bare ".exe".
BOOL EndsWithExe(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(L".exe") == 0;
}

// A path without a backslash comes back whole; one that ends in a backslash gives an empty name.
CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

void SetUpdateStrategyFactory(PFNCREATEUPDATESTRATEGY factory) { g_strategyFactory = factory; }
PFNCREATEUPDATESTRATEGY GetUpdateStrategyFactory() { return g_strategyFactory; }

// Appended as it is to the program folder, so that folder must already end in a backslash.
// kP2PEngineFile brings its own leading backslash instead.
const wchar_t CUpdateStrategyBase::kPluginInstaller[] = L"ZuRU.exe";
const wchar_t CUpdateStrategyBase::kP2PEngineFile[] = L"\\Bin\\Drommel.dll";
const wchar_t CUpdateStrategyBase::kStatServerHost[] = L"p2pstat.update.local";

// Falls back to the application's data centre when none is passed. The object registers itself as
// callback of both transfer engines, the unpacker and the install proxy, so it has to outlive
// their work or withdraw first, as the destructor does for the proxy. m_index starts at -1, which
// GetCurrentPkgInfo answers with null and DownloadNext with E_FAIL until a stage resets it.
CUpdateStrategyBase::CUpdateStrategyBase(IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
    : m_packages(10),
      m_index(-1),
      m_dataCenter(dataCenter),
      m_owner(owner),
      m_activity(ACTIVITY_NOT_STARTED),
      m_cancelled(FALSE),
      m_paused(FALSE),
      m_resumePending(FALSE),
      m_firstInstallPass(TRUE),
      m_installResult(INSTALLKIND_OK),
      m_installError(FALSE),
      m_errorBeforeFinish(TRUE),
      m_licencePrompt(TRUE),
      m_versionKey(nullptr),
      m_kbKey(nullptr),
      m_lastTick(0),
      m_bytesDone(0),
      m_restartSpeed(TRUE),
      m_speed(kInitialSpeed),
      m_retries(0),
      m_licence(FALSE),
      m_installerWindow(nullptr),
      m_installerStarted(FALSE),
      m_installerWindowKnown(FALSE),
      m_waitingForInstaller(FALSE),
      m_installerDeadline(0),
      m_ticks(GetTickCount)
{
    if (!m_dataCenter && GetUpdateApp())
        m_dataCenter = GetUpdateApp()->GetDataCenter();
    m_p2p.SetP2PFile(GetClientFolder() + kP2PEngineFile);
    m_p2p.SetUIInterface(this);
    m_unzip.SetUIInterface(this);
    m_http.SetUIInterface(this);
    CNqUpdateNetworkInfo::GetInstance().ApplyProxy();
    if (CPkgInstallProxy* proxy = CPkgInstallProxy::GetInstance())
        proxy->SetCallback(this);
}

CUpdateStrategyBase::~CUpdateStrategyBase()
{
    if (CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance())
    {
        // Another strategy may have registered with the shared proxy since this one was built. The
        // watch and the installer channel then belong to that strategy and must keep running, so
        // they are stopped only while this object is still the callback.
        if (proxy->GetCallback() == this)
        {
            proxy->StopWatch();
            proxy->StopInstallerChannel();
        }
        proxy->ClearCallback(this);
    }
    m_packages.RemoveAll();
    m_installerWindow = nullptr;
}

void CUpdateStrategyBase::GetPackageList(CStringList& guids) const
{
    guids.RemoveAll();
    guids.AddTail(&m_packages);
}

void CUpdateStrategyBase::SetPackageList(const CStringList& guids)
{
    // Without this test, passing the own list would empty it in RemoveAll before it could be
    // copied.
    if (&guids == &m_packages)
        return;
    m_packages.RemoveAll();
    m_packages.AddTail(&guids);
}

// Gives null for an index of -1, for an index past the end of the list, and without a data centre.
// Callbacks can arrive in such states, so callers test the result before using it.
tagUPDATEPKGINFO* CUpdateStrategyBase::GetCurrentPkgInfo() const
{
    if (m_index < 0 || m_index >= m_packages.GetCount() || !m_dataCenter)
        return nullptr;
    return m_dataCenter->GetPkgInfo(m_packages.GetAt(m_packages.FindIndex(m_index)));
}

void CUpdateStrategyBase::NotifyExit(int code)
{
    if (m_owner)
        m_owner->OnStrategyExit(code, 0);
}

// Re-enters the run at the stage held in m_activity, which StoreForLater can set to a later stage
// than the first. An unknown stage ends the run as failed, so that the owner still gets its exit.
void CUpdateStrategyBase::Start()
{
    switch (m_activity)
    {
    case ACTIVITY_NOT_STARTED: NotStartedStage(); break;
    case ACTIVITY_SELECT: SelectStage(); break;
    case ACTIVITY_DOWNLOAD: DownloadStage(); break;
    case ACTIVITY_INSTALL_PROMPT: InstallPromptStage(); break;
    case ACTIVITY_INSTALL: InstallStage(); break;
    default: NotifyExit(STRATEGYEXIT_FAILED); break;
    }
}

// Clears the pending flag before InstallStage runs: if the strategy is paused again,
// EnterInstallStage can set the flag anew without it being wiped afterwards.
void CUpdateStrategyBase::Resume()
{
    if (!m_resumePending)
        return;
    m_resumePending = FALSE;
    if (m_activity == ACTIVITY_INSTALL)
        InstallStage();
}

// On the last package it leaves m_index equal to the list's count and returns FALSE.
// GetCurrentPkgInfo gives null from then on, so anything that needs the finished package must read
// it before this call.
BOOL CUpdateStrategyBase::NextInstallIndex()
{
    ++m_index;
    return m_index < m_packages.GetCount();
}

BOOL CUpdateStrategyBase::IsMainModule(const tagUPDATEPKGINFO& pkg) const
{
    CString main;
    m_dataCenter->GetClientInfo().GetGuid(main);
    return IsMainModulePackage(pkg, main);
}

void CUpdateStrategyBase::SetPaused(BOOL paused)
{
    m_paused = paused;
    if (!paused)
        Resume();
}

// Collecting and ordering

void CUpdateStrategyBase::CollectVersionPackages(int group, PFNGROUPFILTER filter, CStringList* out) const
{
    for (POSITION pos = m_dataCenter->GetFirstPkgPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetNextPkg(pos);
        if (pkg && pkg->cPACKAGE_ASSISTFLAG == 0 && IsVersionPackage(*pkg) &&
            filter(StrategyGroup(pkg->cPACKAGE_UPDATESTRATEGY), group))
            out->AddTail(pkg->strPACKAGE_GUID);
    }
}

// Packages of other modules go to the output in data centre order, and main module patches are
// gathered aside and appended last. A main module package of type 0 is left out. With a plug-in P,
// a main patch M and a plug-in Q in that order, the result is P, Q, M.
void CUpdateStrategyBase::CollectUpdatePackages(int group, PFNGROUPFILTER filter, CStringList* out) const
{
    CStringList patches(10);
    for (POSITION pos = m_dataCenter->GetFirstPkgPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetNextPkg(pos);
        if (!pkg || pkg->cPACKAGE_ASSISTFLAG != 0 || !filter(StrategyGroup(pkg->cPACKAGE_UPDATESTRATEGY), group))
            continue;
        if (!IsMainModule(*pkg))
            out->AddTail(pkg->strPACKAGE_GUID);
        else if (pkg->cPACKAGE_TYPE != 0)
            patches.AddTail(pkg->strPACKAGE_GUID);
    }
    out->AddTail(&patches);
}

void CUpdateStrategyBase::SelectByGroup(int group, PFNGROUPFILTER filter)
{
    m_packages.RemoveAll();
    if (m_dataCenter->IsVersionUpdate())
        CollectVersionPackages(group, filter, &m_packages);
    else
        CollectUpdatePackages(group, filter, &m_packages);
}

// Works on a copy, so m_packages keeps its old content if resolving fails. On failure it has
// already shown the error and reported the exit; a caller that gets FALSE must just return, or the
// owner hears of two ends.
BOOL CUpdateStrategyBase::ResolveList(BOOL addDependenciesOnly)
{
    CStringList list(10);
    list.AddTail(&m_packages);
    CDependencyHandler handler(m_dataCenter);
    const BOOL ok = addDependenciesOnly ? handler.AddDependencies(&list) : handler.ResolvePackageList(&list);
    if (!ok)
    {
        STRATEGYLOG(L"the package list cannot be resolved");
        FireEvtUnHandleError();
        NotifyExit(STRATEGYEXIT_FAILED);
        return FALSE;
    }
    SetPackageList(list);
    return TRUE;
}

BOOL CUpdateStrategyBase::SelectResolved(int group, BOOL addDependenciesOnly)
{
    SelectByGroup(group);
    return ResolveList(addDependenciesOnly);
}

// Adds the full recorded sizes, also for files that are wholly or partly on disk already, so the
// space check in EnterDownloadStage asks for more than a resumed download needs. Guids without a
// record count as nothing.
DWORD CUpdateStrategyBase::GetTotalDownloadSize() const
{
    DWORD total = 0;
    for (POSITION pos = m_packages.GetHeadPosition(); pos;)
        if (const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(m_packages.GetNext(pos)))
            total += pkg->dwPACKAGE_FILESIZE;
    return total;
}

// Puts main module packages first, from lowest to highest version, then the others. Guids without
// a record drop out, so the list can get shorter.
void CUpdateStrategyBase::OrderForInstall(CStringList* list) const
{
    CStringList mains(10), others(10);
    for (POSITION pos = list->GetHeadPosition(); pos;)
    {
        const CString guid = list->GetNext(pos);
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(guid);
        if (!pkg)
            continue;
        if (IsMainModule(*pkg))
        {
            // Insertion sort: the new package goes before the first placed one with a higher
            // version. Equal versions keep their order, because only a result above 0 counts. With
            // 3 and 5 placed, a 4 goes before the 5, and a 6 finds no place and is appended.
            POSITION before = nullptr;
            for (POSITION at = mains.GetHeadPosition(); at && !before;)
            {
                POSITION here = at;
                const tagUPDATEPKGINFO* placed = m_dataCenter->GetPkgInfo(mains.GetNext(at));
                if (VersionCompare(placed->dwPACKAGE_VERSION, placed->wPACKAGE_WPATCHNUM, placed->dwPACKAGE_KBNUM,
                                   pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM) > 0)
                    before = here;
            }
            if (before)
                mains.InsertBefore(before, guid);
            else
                mains.AddTail(guid);
        }
        else if (pkg->cPACKAGE_TYPE == kTypePluginInstaller)
            others.AddTail(guid);
        else
            others.AddHead(guid);
    }
    list->RemoveAll();
    list->AddTail(&mains);
    list->AddTail(&others);
}

// An empty result is a normal end and not an error: the given report field is set to 1 and the run
// exits as complete. After FALSE the exit has been reported and the caller must not go on.
BOOL CUpdateStrategyBase::KeepInstallableOrFinish(int nothingField)
{
    if (KeepInstallable())
        return TRUE;
    Report(nothingField, 1);
    SetStartParameter(-1);
    NotifyExit(STRATEGYEXIT_COMPLETE);
    return FALSE;
}

void CUpdateStrategyBase::AskInstallList(int nothingField)
{
    if (KeepInstallableOrFinish(nothingField))
        FireEvtSelectUpdateListReady(int(LISTKIND_INSTALL), 0);
}

// Drops what is already installed in the same or a higher version, packages with an assist flag,
// and guids without a record. Returns FALSE when nothing is left.
BOOL CUpdateStrategyBase::KeepInstallable()
{
    const tagMAINMODULEINFO& installed = m_dataCenter->GetMainModuleInfo();
    CStringList kept(10);
    for (POSITION pos = m_packages.GetHeadPosition(); pos;)
    {
        const CString guid = m_packages.GetNext(pos);
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(guid);
        if (!pkg || pkg->cPACKAGE_ASSISTFLAG != 0)
            continue;
        // Stays TRUE for a package whose guid has no installed module record: there is nothing to
        // compare with, so it counts as new and is kept.
        BOOL newer = TRUE;
        if (IsMainModule(*pkg))
            newer = VersionCompare(pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM,
                                   installed.dwVersion, installed.wSPNum, installed.dwKBNum) > 0;
        else if (const tagUPDATESUBMODULEINFO* module = m_dataCenter->GetModuleInfo(guid))
            newer = VersionCompare(module->dwVersion, 0, 0, pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM,
                                   pkg->dwPACKAGE_KBNUM) < 0;
        if (newer)
            kept.AddTail(guid);
    }
    SetPackageList(kept);
    return !m_packages.IsEmpty();
}

// Marks the listed packages of the server strategy's group as cancelled. Packages already marked
// are skipped, so repeated calls add no second entry.
void CUpdateStrategyBase::CancelServerStrategyPackages()
{
    const int group = StrategyGroup(m_dataCenter->GetServerUpdateStrategy());
    for (POSITION pos = m_packages.GetHeadPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(m_packages.GetNext(pos));
        if (pkg && pkg->cPACKAGE_ASSISTFLAG == 0 && StrategyGroup(pkg->cPACKAGE_UPDATESTRATEGY) == group &&
            !m_dataCenter->IsCancelledPkg(pkg->strPACKAGE_GUID))
            m_dataCenter->AddCancelledPkg(pkg->strPACKAGE_GUID);
    }
}

// Download

void CUpdateStrategyBase::FailDownload(const wchar_t* errorKey)
{
    // Derived strategies differ in whether the error event comes before or after their
    // OnDownloadFinished step, and m_errorBeforeFinish picks the order. NotifyExit is last in both
    // cases, since it tells the owner that the run is over. A null key fires the general error
    // event.
    if (m_errorBeforeFinish)
    {
        if (errorKey)
            FireEvtDownloadFailed(errorKey);
        else
            FireEvtUnHandleError();
        OnDownloadFinished(FALSE);
    }
    else
    {
        OnDownloadFinished(FALSE);
        if (errorKey)
            FireEvtDownloadFailed(errorKey);
        else
            FireEvtUnHandleError();
    }
    NotifyExit(STRATEGYEXIT_FAILED);
}

void CUpdateStrategyBase::EnterDownloadStage()
{
    m_activity = ACTIVITY_DOWNLOAD;
    FireEvtDownloadStart();
    // The volume of the folder the packages go to (the update root as mounted for this run).
    if (!HasFreeDiskSpaceAt(CUpdateDataCenter::GetUpdateRoot(), GetTotalDownloadSize(), 0))
    {
        FailDownload(L"IDS_ERR_NOSPACE_FOR_DOWNLOAD");
        return;
    }
    // DownloadNext refuses a negative index, so the index is set before the first call. From here
    // on the walk continues from the transfer callbacks, and this method returns as soon as one
    // transfer is running.
    ResetCurrentIndex();
    m_retries = 0;
    const HRESULT r = DownloadNext(FALSE);
    if (r == kAllDownloaded)
        OnDownloadFinished(TRUE);
    else if (FAILED(r))
        FailDownload(nullptr);
}

// Moves from m_index over packages that are complete on disk until a transfer has to be started or
// the list ends. Returns kTransferStarted, kAllDownloaded or a failure code; callers test with
// FAILED, so the first two have to be success codes. With licencePart TRUE the package file of the
// current entry is taken as done and just its licence text is looked at.
HRESULT CUpdateStrategyBase::DownloadNext(BOOL licencePart)
{
    if (m_index < 0)
        return E_FAIL;
    if (m_index >= m_packages.GetCount())
        return kAllDownloaded;
    for (;;)
    {
        tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
        if (!pkg)
            return E_FAIL;
        const CString path = m_dataCenter->GetPkgDownloadPath(pkg);
        if (path.IsEmpty())
        {
            STRATEGYLOG(L"package %ls has no safe download path", pkg->strPACKAGE_GUID.GetString());
            return E_FAIL;
        }
        if (!licencePart)
        {
            FireEvtDownloadProgress(m_index, int(DLPHASE_PACKAGE_START), 0.0, (unsigned long)m_speed);
            m_bytesDone = 0;
            const int state = CheckFileHash(path, pkg->bufPACKAGE_FILEHASH);
            if (state == kHashWrong)
            {
                // A wrong digest may just mean an unfinished file. A file shorter than the record
                // is kept and progress starts at its share: 400 of 1000 bytes gives 0.4. A file of
                // full length or more cannot become right by adding bytes, so it is deleted and
                // counted as 0, like an empty file or one whose size cannot be read
                // (INVALID_FILE_SIZE).
                DWORD size = GetFileSize32(path, nullptr);
                if (size == 0 || size == INVALID_FILE_SIZE || size >= pkg->dwPACKAGE_FILESIZE)
                {
                    DeleteFileW(path);
                    size = 0;
                }
                m_bytesDone = size;
                const double fraction = size && pkg->dwPACKAGE_FILESIZE ? double(size) / pkg->dwPACKAGE_FILESIZE : 0.0;
                FireEvtDownloadProgress(m_index, int(DLPHASE_FILE), fraction, (unsigned long)m_speed);
                if (!StartPackageDownload(pkg, FALSE))
                    return E_FAIL;
                m_licence = FALSE;
                return kTransferStarted;
            }
            if (state == kHashMissing)
            {
                if (!CreateDirectoriesForPath(path))
                    return E_FAIL;
                FireEvtDownloadProgress(m_index, int(DLPHASE_FILE), 0.0, (unsigned long)m_speed);
                if (!StartPackageDownload(pkg, FALSE))
                    return E_FAIL;
                m_licence = FALSE;
                return kTransferStarted;
            }
            // The digest matches, so nothing is transferred again. InstallCurrent still checks the
            // file, signature included, before it is used.
            FireEvtDownloadProgress(m_index, int(DLPHASE_FILE), 1.0, (unsigned long)m_speed);
        }
        if (!pkg->strPACKAGE_EURAURL.IsEmpty())
        {
            const CString eula = m_dataCenter->GetPkgEulaPath(pkg);
            if (eula.IsEmpty())
                return E_FAIL;
            const int state = CheckFileHash(eula, pkg->bufPACKAGE_EURAHASH);
            if (state != kHashEqual)
            {
                // Unlike a package, a licence text is never continued from a partial file: a wrong
                // one is deleted and fetched whole.
                if (state == kHashWrong)
                    DeleteFileW(eula);
                if (!CreateDirectoriesForPath(eula))
                    return E_FAIL;
                FireEvtDownloadProgress(m_index, int(DLPHASE_LICENCE_START), 0.0, (unsigned long)m_speed);
                if (!StartPackageDownload(pkg, TRUE))
                    return E_FAIL;
                // Routes the coming end to OnEulaDownloaded and makes the HTTP progress callbacks
                // stay silent, so that licence bytes do not disturb the package's progress and
                // speed.
                m_licence = TRUE;
                return kTransferStarted;
            }
        }
        // The retry allowance counts per package, so it is renewed before moving on. licencePart
        // falls back to FALSE because it described just the entry the caller had finished
        // verifying; the next one needs its package file checked too.
        m_retries = 0;
        FireEvtDownloadProgress(m_index, int(DLPHASE_PACKAGE_DONE), 1.0, (unsigned long)m_speed);
        ++m_index;
        licencePart = FALSE;
        if (m_index >= m_packages.GetCount())
        {
            FireEvtDownloadFinish();
            return kAllDownloaded;
        }
    }
}

BOOL CUpdateStrategyBase::StartPackageDownload(tagUPDATEPKGINFO* pkg, BOOL licence)
{
    if (licence)
        return StartHttpDownload(pkg->strPACKAGE_EURAURL, m_dataCenter->GetPkgEulaPath(pkg),
                                 CEngineSettings::GetMaxLicenceBytes());
    // Peer transfer is used only on a direct connection: either no proxy is set, or the browser's
    // settings are to be used and they yield none. Failing to read the proxy settings leaves the
    // type at none and so also leads to peer transfer.
    if (pkg->cPACKAGE_MECHANISM != kMechanismHttp)
    {
        BYTE type = kProxyNone;
        atl::CComPtr<IJvData> proxy;
        if (SUCCEEDED(Util::NetworkEnv::GetProxyInfo(&proxy)) && proxy)
            proxy->GetByte(L"cProxy_Type", &type);
        atl::CComPtr<IJvData> browser;
        if (type == kProxyNone || (type == kProxyBrowser && !Util::Network::GetIEProxySetting(browser)))
            return StartP2PDownload(pkg);
        // Behind a proxy only HTTP gets through: this package keeps HTTP from now on.
        pkg->cPACKAGE_MECHANISM = kMechanismHttp;
    }
    // The body may be as long as the record says, and no longer (a declared 0 still bounds it).
    return StartHttpDownload(pkg->strPACKAGE_URL, m_dataCenter->GetPkgDownloadPath(pkg),
                             pkg->dwPACKAGE_FILESIZE ? pkg->dwPACKAGE_FILESIZE : 1);
}

// The target is only tested for being empty here and is not passed to the transfer. The body
// reaches it when the end handler calls MoveDownloadFile.
BOOL CUpdateStrategyBase::StartHttpDownload(const CString& url, const CString& target, ULONGLONG maxBytes)
{
    if (url.IsEmpty() || target.IsEmpty())
        return FALSE;
    CEngineSettings::ApplyTransferBounds(m_http, maxBytes);
    m_http.SetBodyDigests(TRUE); // verification reads nothing again
    // The same m_http object serves one transfer after another, so old headers are cleared before
    // the KEY token for this request is added. No request is sent if the token cannot be made.
    m_http.ClearRequestHeader();
    int version = 0;
    m_dataCenter->GetClientInfo().GetVersion(version);
    CString token;
    if (!MakeQueryKeyToken(token, DWORD(version)) || !m_http.AddInfo(L"KEY", token))
        return FALSE;
    m_http.SetEventMask(kHttpEventMask);
    return m_http.Download(url, nullptr, nullptr, 0);
}

// Init has to succeed before the fields are filled, since the parameter object is used again for
// each package. Returns FALSE if the engine does not start, which ends the download stage as
// failed.
BOOL CUpdateStrategyBase::StartP2PDownload(tagUPDATEPKGINFO* pkg)
{
    if (!pkg || !m_p2pParam.Init())
        return FALSE;
    // The engine takes narrow strings, so text and paths are converted to code page 936. The
    // lambda returns a CStringA because the buffer of CW2A lives only until the end of the
    // expression.
    auto gbk = [](const CString& text) { return CStringA(CW2A(text, kGbkCodePage)); };
    m_p2pParam.SetPeerServer(gbk(pkg->strPACKAGE_PEERUDPIP), pkg->wPACKAGE_PEERUDPPORT, gbk(pkg->strPACKAGE_PEERTCPIP),
                             pkg->wPACKAGE_PEERTCPPORT);
    m_p2pParam.SetStunServer(gbk(pkg->strPACKAGE_STUNIP), pkg->wPACKAGE_STUNPORT);
    m_p2pParam.SetFileURL(gbk(pkg->strPACKAGE_URL));
    m_p2pParam.SetTorrentURL(gbk(pkg->strPACKAGE_TORRENTURL));
    m_p2pParam.SetLocalFileName(gbk(m_dataCenter->GetPkgDownloadPath(pkg)));
    m_p2pParam.SetDownloadMechanism(pkg->cPACKAGE_MECHANISM);
    m_p2pParam.SetHttpConnectionLimit(pkg->dwPACKAGE_HTTPCONNECTIONLIMIT);
    m_p2pParam.SetHttpSpeedLimit(pkg->dwPACKAGE_HTTPSPEEDLIMIT);
    P2PStatSvrAddrPara stat = {};
    stat.byEnable = 1;
    stat.byReserved = 0;
    const CStringA host = gbk(kStatServerHost);
    // Copies at most one byte less than the buffer; the structure was zeroed above, so a host name
    // that is cut still ends in a null.
    strncpy(stat.szHost, host, sizeof(stat.szHost) - 1);
    stat.wPort1 = kStatServerPort;
    stat.wPort2 = kStatServerPort;
    m_p2pParam.SetP2PStatReport(&stat, 1);
    m_p2pParam.SetApplicationType(kP2PApplicationType);
    m_p2pParam.SetPartInfo(kP2PPartCount, kP2PPartSize);
    m_p2pParam.SetUserPrefer(kP2PUserPrefer);
    m_p2p.EnableShareTimeout(TRUE, kShareTimeoutMs);
    if (!m_p2p.Download(m_p2pParam))
        return FALSE;
    // OnP2PProgress reads this rate back to weigh sharing against downloading in the progress
    // value.
    m_p2p.SetTargetShareRate(double(pkg->dwPACKAGE_TARGETSHARERATE) / kShareRateScale);
    return TRUE;
}

// Turns a fraction into bytes and, if asked, into bytes per second since the last call. At
// 1,000,000 bytes, going from 400,000 to 0.5 within 200 ms gives 100,000 * 1000 / 200 = 500,000.
void CUpdateStrategyBase::ReportProgress(double fraction, BOOL computeSpeed)
{
    const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    if (pkg)
    {
        const double bytes = double(DWORD(pkg->dwPACKAGE_FILESIZE * fraction));
        const DWORD now = GetTickCount();
        // The old speed stands when the byte count went back or no tick has passed; without these
        // tests the difference could be negative or the division be by zero. A wrap of the tick
        // counter also just skips one reading.
        if (computeSpeed && bytes >= m_bytesDone && m_lastTick < now)
            m_speed = DWORD((bytes - m_bytesDone) * 1000 / (now - m_lastTick));
        m_bytesDone = bytes;
        m_lastTick = now;
    }
    FireEvtDownloadProgress(m_index, int(DLPHASE_FILE), fraction, (unsigned long)m_speed);
}

void CUpdateStrategyBase::OnDownloadBegin(CJvHttpDownload*)
{
    // Starts the clock for the first speed reading. Without it the time since the previous
    // transfer would be counted in.
    if (!m_licence)
        m_lastTick = GetTickCount();
}

void CUpdateStrategyBase::OnDownloadProgress(CJvHttpDownload*, DWORD done, DWORD total)
{
    // A total of 0 means the length is not known, and it would be a division by zero below.
    if (m_licence || total == 0)
        return;
    ReportProgress(double(done) / total, TRUE);
}

// The first progress call of a peer transfer only records bytes and time: the stored values come
// from before the transfer, and a speed taken from them would be meaningless.
void CUpdateStrategyBase::OnP2PBegin(CP2PDownload*) { m_restartSpeed = TRUE; }

void CUpdateStrategyBase::OnP2PProgress(CP2PDownload*, double downloadPercent, double sharePercent, DWORD, DWORD)
{
    // Download and sharing form one scale of 100 plus the target share in percent, with sharing
    // capped at its target. At a target of 0.5, a finished download with 20 percent shared gives
    // (100 + 20) / (50 + 100) = 0.8, and 50 percent shared gives 1.0.
    const double share = m_p2p.GetTargetShareRate() * 100;
    const double fraction = (downloadPercent + (share < sharePercent ? share : sharePercent)) / (share + 100);
    const BOOL computeSpeed = !m_restartSpeed;
    m_restartSpeed = FALSE;
    ReportProgress(fraction, computeSpeed);
}

void CUpdateStrategyBase::OnDownloadComplete(CJvHttpDownload*, int code)
{
    // Handled on the UI thread, with every other stage; inline only without the proxy window.
    CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance();
    if (!proxy || !proxy->PostTransferEnd(this, TRANSFER_HTTP, code))
        OnTransferEnded(TRANSFER_HTTP, code);
}

void CUpdateStrategyBase::OnP2PComplete(CP2PDownload*, int code)
{
    CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance();
    if (!proxy || !proxy->PostTransferEnd(this, TRANSFER_P2P, code))
        OnTransferEnded(TRANSFER_P2P, code);
}

// Ends are posted, so one may arrive after the stage was left. The test of m_activity, repeated in
// OnP2PDownloadComplete, drops such late ends before they touch the index or the retry count.
void CUpdateStrategyBase::OnTransferEnded(int source, int code)
{
    if (source == TRANSFER_P2P)
    {
        OnP2PDownloadComplete(code);
        return;
    }
    if (m_activity != ACTIVITY_DOWNLOAD)
        return;
    if (m_licence)
        OnEulaDownloaded(code);
    else
        OnPackageDownloaded(code);
}

void CUpdateStrategyBase::OnP2PDownloadComplete(int code)
{
    if (m_activity == ACTIVITY_DOWNLOAD)
        OnPackageDownloaded(code);
}

// TRUE means the path is free for a new attempt, also when there was no readable file. If deleting
// fails the file is scheduled for removal at restart, and callers that would retry give up,
// because the same bytes would be found again.
BOOL CUpdateStrategyBase::DeleteDamaged(const CString& path)
{
    if (!IsFileReadable(path) || DeleteFileW(path))
        return TRUE;
    DeleteOnReboot(path);
    return FALSE;
}

// Only a refusal fails the package. An unsigned package that the check allows passes, but leaves a
// log line.
BOOL CUpdateStrategyBase::CheckSignature(const tagUPDATEPKGINFO& pkg, const CString& path, const BYTE sha256[32]) const
{
    CString reason;
    const int verdict = CPackageSignature::CheckPackageDigest(path, sha256, pkg, reason);
    if (verdict == SIGCHECK_REFUSED)
    {
        STRATEGYLOG(L"package %ls refused: %ls", pkg.strPACKAGE_GUID.GetString(), reason.GetString());
        return FALSE;
    }
    if (verdict == SIGCHECK_UNSIGNED_ALLOWED)
        STRATEGYLOG(L"package %ls: %ls", pkg.strPACKAGE_GUID.GetString(), reason.GetString());
    return TRUE;
}

BOOL CUpdateStrategyBase::VerifyPackage(const tagUPDATEPKGINFO& pkg, const CString& path, BOOL bodyMoved)
{
    // The digests of an HTTP body were taken while it was written; anything else is read once.
    BYTE md5[16], sha256[32];
    const BOOL known = (bodyMoved && m_http.GetBodyDigests(md5, sha256)) || CStreamDigests::OfFile(path, md5, sha256);
    // Both digests must hold: the MD5 is compared with the package record, and the SHA-256 goes to
    // the signature check. The signature is not looked at if the MD5 differs.
    return known && memcmp(md5, pkg.bufPACKAGE_FILEHASH, sizeof(md5)) == 0 && CheckSignature(pkg, path, sha256);
}

void CUpdateStrategyBase::ContinueDownloads(HRESULT next, const wchar_t* errorKey)
{
    // Every answer leads on: a started transfer comes back through its end, nothing left ends the stage.
    if (FAILED(next))
        FailDownload(errorKey);
    else if (next == kAllDownloaded)
        OnDownloadFinished(TRUE);
}

void CUpdateStrategyBase::OnPackageDownloaded(int code)
{
    tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    const CString path = pkg ? m_dataCenter->GetPkgDownloadPath(pkg) : CString();
    // The body is moved before the end code is looked at, so that a retry finds at the final path
    // what has arrived. The result also matters later: the digests kept by m_http describe the
    // file at this path only if the move succeeded.
    const BOOL moved = pkg && pkg->cPACKAGE_MECHANISM == kMechanismHttp && !path.IsEmpty() &&
                       m_http.MoveDownloadFile(path, TRUE);
    if (!pkg || path.IsEmpty())
    {
        FailDownload(nullptr);
        return;
    }
    BOOL success;
    if (pkg->cPACKAGE_MECHANISM == kMechanismHttp)
    {
        // Cancel reports the exit itself, so a cancelled transfer must not lead to a retry or a
        // second exit. The peer branch does the same for an aborted one.
        if (code == kHttpCancelled)
            return;
        if (code == JVHTTP_END_TOO_LARGE)
        {
            // Longer than the record says: not this package, whatever its first bytes are.
            STRATEGYLOG(L"package %ls refused: the server sent more than its %lu bytes",
                        pkg->strPACKAGE_GUID.GetString(), pkg->dwPACKAGE_FILESIZE);
            DeleteDamaged(path);
            FailDownload(L"IDS_ERR_UPDATE_PACK_DAMAGED");
            return;
        }
        success = code == JVHTTP_END_OK || code == JVHTTP_END_OK_UNSIZED;
    }
    else
    {
        if (code == JVP2P_END_ABORTED)
            return;
        // The package is whole in each of these cases; the codes differ only in how the sharing
        // after it ended.
        success = code == JVP2P_END_COMPLETE || code == JVP2P_END_COMPLETE_SHARE_TIMEOUT ||
                  code == JVP2P_END_COMPLETE_NO_SHARE;
    }
    if (!success)
    {
        // Failed transfers and failed verifications share m_retries, each with its own limit. For
        // one package, a retry spent on the network is therefore missing later when the digest is
        // wrong.
        if (m_retries < kTransferRetries)
        {
            ++m_retries;
            STRATEGYLOG(L"transfer of %ls ended with %d: retry %lu", pkg->strPACKAGE_GUID.GetString(), code, m_retries);
            // The retry may find the file complete after all (a body cut short after its last byte).
            ContinueDownloads(DownloadNext(FALSE), L"IDS_ERR_NETWORKBUSY");
            return;
        }
        FailDownload(L"IDS_ERR_NETWORKBUSY");
        return;
    }
    // A signature refusal counts as a wrong digest.
    if (VerifyPackage(*pkg, path, moved))
    {
        // The licence text gets a fresh allowance. TRUE keeps DownloadNext from hashing the
        // package again that has just been verified.
        m_retries = 0;
        ContinueDownloads(DownloadNext(TRUE), L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    if (m_retries >= kHashRetries)
    {
        FailDownload(L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    // The file must go before the retry. A shorter file left in place would be taken by
    // DownloadNext for an unfinished download.
    if (!DeleteDamaged(path))
    {
        FailDownload(L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    ++m_retries;
    STRATEGYLOG(L"package %ls does not verify: retry %lu", pkg->strPACKAGE_GUID.GetString(), m_retries);
    ContinueDownloads(DownloadNext(FALSE), L"IDS_ERR_UPDATE_PACK_DAMAGED");
}

// Follows the pattern of OnPackageDownloaded, with the digest as the only check of the text.
// Failures call DownloadNext(TRUE), so the finished package is not fetched again.
void CUpdateStrategyBase::OnEulaDownloaded(int code)
{
    if (code == kHttpCancelled)
        return;
    tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    const CString eula = pkg ? m_dataCenter->GetPkgEulaPath(pkg) : CString();
    if (eula.IsEmpty())
    {
        FailDownload(nullptr);
        return;
    }
    m_http.MoveDownloadFile(eula, TRUE);
    if (code == JVHTTP_END_TOO_LARGE)
    {
        STRATEGYLOG(L"the licence text of %ls is longer than allowed", pkg->strPACKAGE_GUID.GetString());
        DeleteDamaged(eula);
        FailDownload(L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    if (code != JVHTTP_END_OK && code != JVHTTP_END_OK_UNSIZED)
    {
        if (m_retries < kLicenceRetries)
        {
            ++m_retries;
            ContinueDownloads(DownloadNext(TRUE), L"IDS_ERR_NETWORKBUSY");
            return;
        }
        FailDownload(L"IDS_ERR_NETWORKBUSY");
        return;
    }
    // The licence was the last part of this package, so the index moves on and the next entry
    // starts with its package file.
    if (CheckFileHash(eula, pkg->bufPACKAGE_EURAHASH) == kHashEqual)
    {
        m_retries = 0;
        FireEvtDownloadProgress(m_index, int(DLPHASE_PACKAGE_DONE), 1.0, (unsigned long)m_speed);
        ++m_index;
        const HRESULT r = m_index >= m_packages.GetCount() ? kAllDownloaded : DownloadNext(FALSE);
        if (r == kAllDownloaded)
        {
            if (m_index >= m_packages.GetCount())
                FireEvtDownloadFinish();
            OnDownloadFinished(TRUE);
        }
        else if (FAILED(r))
            FailDownload(L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    if (m_retries >= kLicenceRetries || !DeleteDamaged(eula))
    {
        FailDownload(L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    ++m_retries;
    ContinueDownloads(DownloadNext(TRUE), L"IDS_ERR_UPDATE_PACK_DAMAGED");
}

void CUpdateStrategyBase::AbortDownload()
{
    const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    if (!pkg)
        return;
    // Licence texts come over HTTP even for peer packages, so m_licence is tested before the
    // mechanism.
    if (m_licence || pkg->cPACKAGE_MECHANISM == kMechanismHttp)
        m_http.CancelDownload();
    else
        m_p2p.AbortDownload();
}

// The transfer is stopped while the index still names its package. m_cancelled must be set before
// OnDownloadFinished, since PostponeDownload reads it to tell a cancel from a failure.
void CUpdateStrategyBase::Cancel()
{
    AbortDownload();
    m_cancelled = TRUE;
    OnDownloadFinished(FALSE);
    NotifyExit(STRATEGYEXIT_STOPPED);
}

// Install

void CUpdateStrategyBase::EnterInstallStage(BOOL askLicence)
{
    // Set before the pause test, because Resume only re-enters the install stage if m_activity
    // already names it. While paused nothing else happens; SetPaused(FALSE) brings the run back
    // here through InstallStage.
    m_activity = ACTIVITY_INSTALL;
    if (m_paused)
    {
        m_resumePending = TRUE;
        return;
    }
    ResetCurrentIndex();
    OrderForInstall(&m_packages);
    FireEvtInstallStart();
    if (askLicence)
        BeginInstall();
    else
        OnEulaAnswer(TRUE);
}

// One package with a licence address is enough to prompt, and the prompt stands for the whole
// list. If there is none, the licence counts as accepted and the install goes on at once.
void CUpdateStrategyBase::BeginInstall()
{
    for (POSITION pos = m_packages.GetHeadPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(m_packages.GetNext(pos));
        if (pkg && !pkg->strPACKAGE_EURAURL.IsEmpty())
        {
            FireEvtInstallPromptEura();
            return;
        }
    }
    OnEulaAnswer(TRUE);
}

void CUpdateStrategyBase::OnEulaAnswer(BOOL accepted)
{
    if (!accepted)
    {
        OnEulaDeclined();
        NotifyExit(STRATEGYEXIT_STOPPED);
        return;
    }
    // Must be set before CheckShutApp: OnShutAppAnswer uses it to announce the first package and
    // check once more before installing.
    m_firstInstallPass = TRUE;
    CheckShutApp();
}

BOOL CUpdateStrategyBase::WaitForInstallerWindow()
{
    // A nested loop on the UI thread; an installer that never announces its window is given up.
    m_installerDeadline = m_ticks() + kInstallerWaitMs;
    m_waitingForInstaller = TRUE;
    // The signed difference keeps the test right when the tick counter wraps. With a deadline of
    // 0x100 and a tick of 0xFFFFFF00, the difference is 0xFFFFFE00, that is -512, so the wait goes
    // on. The window becomes known when a dispatched message leads to OnInstallerWindow.
    while (!m_installerWindowKnown && LONG(m_ticks() - m_installerDeadline) < 0)
    {
        MSG msg;
        while (!m_installerWindowKnown && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!m_installerWindowKnown)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kInstallerPollMs, QS_ALLINPUT);
    }
    m_waitingForInstaller = FALSE;
    return m_installerWindowKnown;
}

// Finds out whether a program has to be closed before the current package can be installed. If so
// an event asks for it and the run waits for OnShutAppAnswer; otherwise it calls
// OnShutAppAnswer(FALSE) itself. A plug-in installer package also makes sure the installer program
// is running.
void CUpdateStrategyBase::CheckShutApp()
{
    const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    if (!pkg)
    {
        FireEvtUnHandleError();
        OnInstallFinished(INSTALLRESULT_ERRORS);
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    }
    const CString mainExe = m_dataCenter->GetClientInfo().GetExePath();
    if (IsMainModule(*pkg))
    {
        if (!EndsWithExe(mainExe))
            OnShutAppAnswer(FALSE);
        else
            FireEvtInstallShutApp(FileNameOf(mainExe), mainExe);
        return;
    }
    if (!m_installerStarted && IsPluginInstallerType(*pkg))
    {
        // One installer process serves the plug-in packages of the run, so it is started only for
        // the first of them. Later packages use the window it announced.
        m_installerStarted = TRUE;
        CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance();
        if (!proxy)
        {
            OnInstallResult(INSTALLRESULT_NOT_RUN);
            return;
        }
        const CString folder = m_programFolder.IsEmpty() ? GetModuleFolder() : m_programFolder;
        CString commandLine;
        // The window handle is passed as a decimal 32-bit number; Windows keeps handles within 32
        // bits, so nothing is lost in a 64-bit process.
        commandLine.Format(L"\"%ls\" -hwnd \"%u\" -installmode \"1\"", (folder + kPluginInstaller).GetString(),
                           UINT(reinterpret_cast<UINT_PTR>(proxy->GetSafeHwnd())));
        DWORD processId = 0;
        RunCommandLine(commandLine.GetBuffer(), SW_SHOWNORMAL, &processId);
        commandLine.ReleaseBuffer();
        // Registered before the wait, because the installer's announcement arrives while the
        // nested message loop is running.
        proxy->AllowSenderProcess(processId, SENDER_PLUGIN_INSTALLER);
        if (!WaitForInstallerWindow())
        {
            STRATEGYLOG(L"the plug-in installer did not announce its window");
            OnInstallResult(INSTALLRESULT_NOT_RUN);
            return;
        }
    }
    const tagUPDATESUBMODULEINFO* module = m_dataCenter->GetModuleInfo(pkg->strPACKAGE_MODULETYPEGUID);
    if (module && EndsWithExe(module->strVerFilePath))
    {
        FireEvtInstallShutApp(module->strAliasName.IsEmpty() ? FileNameOf(module->strVerFilePath) : module->strAliasName,
                              module->strVerFilePath);
        return;
    }
    // A plug-in without an exe of its own is loaded by the main program, so if its files are held
    // open it is the main program that has to be closed.
    if (module && !module->strPluginName.IsEmpty() && IsPluginFolderInUse(module->strPluginName, GetClientFolder()))
        FireEvtInstallShutApp(FileNameOf(mainExe), mainExe);
    else
        OnShutAppAnswer(FALSE);
}

// For the first package the first answer only fires the begin event and asks again; the second
// answer installs. Later packages get their begin event in OnInstallResult and so need one answer.
void CUpdateStrategyBase::OnShutAppAnswer(BOOL refused)
{
    if (refused)
    {
        OnShutAppRefused();
        NotifyExit(STRATEGYEXIT_STOPPED);
        return;
    }
    if (m_firstInstallPass)
    {
        m_firstInstallPass = FALSE;
        FireEvtInstallProgress(m_index, int(INSTPHASE_BEGIN), 0UL);
        CheckShutApp();
        return;
    }
    FireEvtInstallProgress(m_index, int(INSTPHASE_RUNNING), 0UL);
    InstallCurrent();
}

// Closes the installer channel before the events go out, then reports in the order error, finish
// step, exit.
void CUpdateStrategyBase::FailInstall(const wchar_t* errorKey)
{
    m_installResult = INSTALLKIND_NOT_RUN;
    EndInstallerChannel();
    FireEvtInstallFailed(errorKey);
    OnInstallFinished(INSTALLRESULT_NOT_RUN);
    NotifyExit(STRATEGYEXIT_FAILED);
}

// Ends in one of two ways, both answered later: plug-in types are passed to the installer's
// window, and the rest are unpacked and go on in OnUnZipFinished.
void CUpdateStrategyBase::InstallCurrent()
{
    tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    const CString archive = pkg ? m_dataCenter->GetPkgDownloadPath(pkg) : CString();
    const CString target = pkg ? m_dataCenter->GetPkgInstallPath(pkg) : CString();
    if (!pkg || archive.IsEmpty() || target.IsEmpty())
    {
        OnInstallResult(INSTALLRESULT_NOT_RUN);
        return;
    }
    // Nothing is unpacked or run that does not verify now (both digests from one read of the file).
    if (!VerifyPackage(*pkg, archive, FALSE))
    {
        FailInstall(L"IDS_ERR_UPDATE_PACK_DAMAGED");
        return;
    }
    if (IsPluginInstallerType(*pkg))
    {
        CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance();
        if (!proxy || !m_installerWindow ||
            !m_dataCenter->GetClientInfo().SendPluginInstallPath(
                archive, reinterpret_cast<WPARAM>(proxy->GetSafeHwnd()), m_installerWindow))
        {
            OnInstallResult(INSTALLRESULT_NOT_RUN);
            return;
        }
        // The installer's answer is awaited like a setup program's reports.
        proxy->StartWatch(CString(kPluginInstaller));
        return;
    }
    // An old setup left at the target must not remain, or it could be taken for the result of this
    // unpacking. The unpacked size is bounded by a limit derived from the package size.
    DeleteFileW(target);
    m_unzip.ClearPairs();
    m_unzip.AddPair(archive, target, CEngineSettings::GetUnpackBound(pkg->dwPACKAGE_FILESIZE));
    if (!m_unzip.Start())
        OnUnZipFinished(UNZIP_FAILED);
}

void CUpdateStrategyBase::OnUnZipFinished(int result)
{
    if (result == UNZIP_OK)
    {
        const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
        RunSetupPackage(pkg ? m_dataCenter->GetPkgInstallPath(pkg) : CString());
        return;
    }
    OnUnzipFailed();
    // With the archive gone, a later run finds no file at the path and downloads it anew instead
    // of failing on the same one again.
    if (const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo())
        DeleteFileW(m_dataCenter->GetPkgDownloadPath(pkg));
    EndInstallerChannel();
    FireEvtInstallFailed(L"IDS_ERR_UNZIPPING_UPDATE_PACK");
    NotifyExit(STRATEGYEXIT_FAILED);
}

void CUpdateStrategyBase::RunSetupPackage(const CString& setupPath)
{
    const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
    CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance();
    if (!pkg || !proxy || setupPath.IsEmpty())
    {
        OnInstallResult(INSTALLRESULT_NOT_RUN);
        return;
    }
    ClientInfo& client = m_dataCenter->GetClientInfo();
    // The hash is set for this launch alone and taken back whether or not the setup started, so
    // that it cannot be carried into the next package's launch.
    client.SetPackageHash(pkg->bufPACKAGE_FILEHASH);
    DWORD processId = 0;
    const BOOL started =
        client.RunSetupPackage(setupPath, UINT(reinterpret_cast<UINT_PTR>(proxy->GetSafeHwnd())), &processId);
    client.SetPackageHash(nullptr);
    if (!started)
    {
        OnInstallResult(INSTALLRESULT_NOT_RUN);
        return;
    }
    // Reports from the setup arrive through the proxy, so it is told which process may send them.
    // The run then waits for OnInstallResult.
    proxy->AllowSenderProcess(processId, SENDER_SETUP);
    proxy->StartWatch(setupPath);
}

void CUpdateStrategyBase::OnInstallBegin() { FireEvtInstallProgress(m_index, int(INSTPHASE_BEGIN), 0UL); }

void CUpdateStrategyBase::OnInstallProgress(unsigned percent)
{
    FireEvtInstallProgress(m_index, int(INSTPHASE_PROGRESS), (unsigned long)percent);
}

void CUpdateStrategyBase::OnInstallerWindow(HWND window)
{
    m_installerWindow = window;
    m_installerWindowKnown = TRUE;
}

void CUpdateStrategyBase::EndInstallerChannel()
{
    if (CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance())
        proxy->StopInstallerChannel();
}

// Closes the current package and either moves on to the next or ends the run. Setup programs, the
// plug-in installer and internal failures all arrive here.
void CUpdateStrategyBase::OnInstallResult(int code)
{
    CPkgInstallProxy* proxy = CPkgInstallProxy::PeekInstance();
    if (!proxy)
        return;
    // Must come before the switch: CheckShutApp can lead straight to the next package, which
    // starts its own watch, and a later stop would end that one.
    proxy->StopWatch();
    switch (code)
    {
    case INSTALLRESULT_OK:
    case INSTALLRESULT_PLUGIN_OTHER:
    {
        // Counts as done, and the run goes on to the next package; the error is only remembered in
        // m_installError.
        if (code == INSTALLRESULT_PLUGIN_OTHER)
            m_installError = TRUE;
        FireEvtInstallProgress(m_index, int(INSTPHASE_DONE), 100UL);
        const tagUPDATEPKGINFO* pkg = GetCurrentPkgInfo();
        if (pkg && IsVersionPackage(*pkg))
            m_dataCenter->SetStatFlag3(0);
        if (NextInstallIndex())
        {
            FireEvtInstallProgress(m_index, int(INSTPHASE_BEGIN), 0UL);
            CheckShutApp();
            return;
        }
        // Tells the plug-in installer that no more packages follow, before its channel is closed.
        // The send has a time limit and gives up on a hung window, so that the installer cannot
        // block this thread for good.
        if (m_installerWindow && ::IsWindow(m_installerWindow))
        {
            DWORD zero = 0;
            COPYDATASTRUCT copy = {PLUGIN_FINISHED_COPYDATA, sizeof(zero), &zero};
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(m_installerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(proxy->GetSafeHwnd()),
                                reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, CPkgInstallProxy::kSendTimeoutMs,
                                &answer);
        }
        EndInstallerChannel();
        m_installResult = INSTALLKIND_OK;
        FireEvtInstallFinish();
        OnInstallFinished(INSTALLRESULT_OK);
        m_dataCenter->SetExitStartUpdateModule(TRUE, -1);
        NotifyExit(STRATEGYEXIT_COMPLETE);
        return;
    }
    case INSTALLRESULT_SILENT:
    case INSTALLRESULT_ERRORS:
        EndInstallerChannel();
        m_installResult = INSTALLKIND_INSTALLER_FAILED;
        FireEvtInstallFailed(L"IDS_ERR_INSTALLPKG_PROGRAM");
        OnInstallFinished(code);
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    case INSTALLRESULT_NOT_RUN:
        FailInstall(L"IDS_ERR_EXCUTE_UPDATE_PACK");
        return;
    default:
        EndInstallerChannel();
        m_installResult = INSTALLKIND_NOT_RUN;
        FireEvtUnHandleError();
        OnInstallFinished(INSTALLRESULT_ERRORS);
        NotifyExit(STRATEGYEXIT_FAILED);
        return;
    }
}

// Searches the plug-in's folder level by level for a file that another process holds open. A name
// that is not a bare file name gives FALSE without touching the disk.
BOOL CUpdateStrategyBase::IsPluginFolderInUse(const CString& pluginName, const CString& clientFolder)
{
    if (!IsBareFileName(pluginName))
        return FALSE;
    CString root = clientFolder;
    if (root.IsEmpty() || root[root.GetLength() - 1] != L'\\')
        root += L"\\";
    // Limits the time spent on the calling thread: each folder taken from the queue and each file
    // tried costs 1. With a budget of 3, one folder and one file are fully tried and the next file
    // ends the search. Running out answers FALSE, the same as not in use.
    int budget = kPluginCheckBudget;
    CStringList folders(10);
    folders.AddTail(root + L"Plugin\\" + pluginName + L"\\");
    while (!folders.IsEmpty())
    {
        const CString folder = folders.RemoveHead();
        if (--budget < 1)
            return FALSE;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(folder + L"*", &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        BOOL inUse = FALSE;
        do
        {
            const CString name = found.cFileName;
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on
            // to the next entry.
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                folders.AddTail(folder + name + L"\\");
                continue;
            }
            if (--budget < 1)
                break;
            // A share mode of 0 asks for sole access, which fails with a sharing violation if the
            // file is open elsewhere. Other errors, such as denied access to a read-only file, do
            // not count as in use.
            HANDLE file = CreateFileW(folder + name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                inUse = GetLastError() == ERROR_SHARING_VIOLATION;
            else
                CloseHandle(file);
        } while (!inUse && budget >= 1 && FindNextFileW(find, &found));
        FindClose(find);
        if (inUse)
            return TRUE;
        if (budget < 1)
            return FALSE;
    }
    return FALSE;
}

// Statistics and stored decisions

void CUpdateStrategyBase::Report(int field, UINT value) { m_dataCenter->GetStateReport().SetReportField(field, value); }

void CUpdateStrategyBase::OrCounter(LPCWSTR key, WORD bits) { m_dataCenter->GetStateReport().OrCounter(key, bits); }

// Version runs and KB runs keep separate counters, so the same event can have different bits in
// each.
void CUpdateStrategyBase::OrVersionOrKb(LPCWSTR versionKey, WORD versionBits, LPCWSTR kbKey, WORD kbBits)
{
    if (m_dataCenter->IsVersionUpdate())
        OrCounter(versionKey, versionBits);
    else
        OrCounter(kbKey, kbBits);
}

void CUpdateStrategyBase::ReportVersionUpdate(int field) { Report(field, m_dataCenter->IsVersionUpdate() ? 1 : 0); }

void CUpdateStrategyBase::ReloadReport(int field, UINT value)
{
    m_dataCenter->GetStateReport().LoadReportParams();
    Report(-2, 0);
    Report(field, value);
}

WORD CUpdateStrategyBase::InstallOutcomeBits(int result, WORD unit)
{
    // Done, silent, errors, not run.
    static const WORD kWeights[] = {4, 2, 3, 1};
    // A result is used as the index into the weights, so it has to pass IsInstallOutcome first;
    // others give 0. Result 2 with a unit of 64 gives 64 * 3 = 192.
    return IsInstallOutcome(result) ? WORD(unit * kWeights[result]) : 0;
}

void CUpdateStrategyBase::OrInstallOutcome(int result, LPCWSTR key, WORD unit)
{
    if (IsInstallOutcome(result))
        OrCounter(key, InstallOutcomeBits(result, unit));
}

void CUpdateStrategyBase::OrInstallOutcomeVersionOrKb(int result)
{
    const WORD kVersionUnit = 64, kKbUnit = 128;
    if (IsInstallOutcome(result))
        OrVersionOrKb(InstallOutcomeBits(result, kVersionUnit), InstallOutcomeBits(result, kKbUnit));
}

void CUpdateStrategyBase::PostponeDownload(int startedField, int failedField, WORD versionBits, WORD kbBits)
{
    // A download stopped by the user clears both fields, so it counts neither as started nor as
    // failed. Anything else marks the failure. In both cases the download stage is stored as the
    // place to resume.
    if (m_cancelled)
    {
        Report(startedField, 0);
        Report(failedField, 0);
    }
    else
        Report(failedField, 1);
    OrVersionOrKb(versionBits, kbBits);
    SetNextUpdateAndNowRp(TRUE);
    StoreForLater(ACTIVITY_DOWNLOAD, UPDATEFLAG_RESUME);
}

// Resumes at the install prompt and not at the download, since the packages are already on disk.
void CUpdateStrategyBase::PostponeInstall(int field, WORD versionBits, WORD kbBits)
{
    SetNextUpdateAndNowRp(FALSE);
    Report(field, 1);
    OrVersionOrKb(versionBits, kbBits);
    SetNextUpdateAndNowRp(TRUE);
    StoreForLater(ACTIVITY_INSTALL_PROMPT, UPDATEFLAG_RESUME_RESTART);
}

void CUpdateStrategyBase::SetStartParameter(int parameter) { m_dataCenter->SetExitStartUpdateModule(TRUE, parameter); }

// m_activity is what Start switches on, so setting it here decides which stage the next Start
// enters.
void CUpdateStrategyBase::StoreForLater(BYTE activity, BYTE updateFlag)
{
    m_activity = activity;
    m_dataCenter->SetUpdateFlag(updateFlag);
}

void CUpdateStrategyBase::SetNextUpdateAndNowRp(BOOL flag) { m_dataCenter->GetStateReport().SetNextUpdateAndNowRp(flag); }

BOOL CUpdateStrategyBase::IsNoQueryStart() const { return m_dataCenter->IsNoQueryStart(); }
