/*
 * Runs the self update as a state machine. Start picks the first state from the mode that the
 * command-line parsing left, Next begins the work of the current state, OnResult turns a stage's
 * code into the next state or an end, and Exit posts the outcome to the parent. Query, download
 * and unpacking finish later, through OnDownloadComplete and OnUnZipFinished, which act according
 * to m_state. Stages that end well leave a program and switches for the relaunch command line. One
 * process queries and fetches the package; the unpacked program, started in copy mode, replaces
 * the old one.
 */
#include "SelfUpdateWorkFlow.h"

#include "ComputerIDGenerator.h"
#include "EngineLog.h"
#include "EngineSettings.h"
#include "FileInfoReader.h"
#include "FileUtil.h"
#include "NqUpdateApp.h"
#include "NqUpdateNetworkInfo.h"
#include "ProcessUtil.h"
#include "QueryKeyToken.h"
#include "UIProxy.h"
#include "UpdateDataCenter.h"

#include "mirrane/JvNls.h"

#include <string.h>

namespace {

const wchar_t kModule[] = L"AutoUpdate";
// The function name in the log entry is fixed, so entries from different methods are told apart by
// line number and text.
#define SELFLOG(level, ...) LogWrite(L"SelfUpdateWorkFlow.cpp", __LINE__, L"QueryNewestUpdateInfo", level, kModule, __VA_ARGS__)

const int kLogError = 2;
const int kLogInfo = 3;
const wchar_t kProtocolVersion[] = L"2";
const DWORD kEventMask = 0x3F;
const DWORD kVersionMajorFactor = 10000;
const unsigned int kFullPercent = 100;

const DWORD kHashBytes = 16;
// Answers of CheckFileHash.
const int kHashFileMissing = 0;
const int kHashMismatch = 1;

// Codes of the stage results, by state.
const int kQueryNewer = 0;
const int kQueryCurrent = 1;
const int kQueryCancelled = 2;
const int kQueryFailed = 3;
// The numbers repeat between stages: 1 is kQueryCurrent, kPackageCancelled or kCopyFailed. A code
// has a meaning only together with m_state.
const int kPackageCancelled = 1;
const int kPackageFailed = 2;
const int kPackageUnpacked = 0;
const int kCopyFailed = 1;
const int kCopyDone = 0;

// Exit codes for the parent.
const int kExitRelaunch = 0;
const int kExitCancelled = 1;
const int kExitContinue = 2;
const int kExitFailed = 3;

const wchar_t kManuGeneral[] = L"wAUDPManuGeneral";
const WORD kCancelledInQueryBits = 4;

// Sleep has the WINAPI calling convention, which on 32-bit x86 does not match the plain function
// pointer in m_wait; this wrapper does.
void DefaultWait(DWORD ms) { Sleep(ms); }

// The four numbers of a program's file version as one comparable value; FALSE without a version.
BOOL ReadFileVersion(const CString& path, ULONGLONG& version)
{
    CFileInfoReader reader;
    WORD part[4] = {};
    if (path.IsEmpty() || !reader.Open(path) || !reader.GetVersion(part[0], part[1], part[2], part[3]))
        return FALSE;
    version = 0;
    for (WORD number : part)
        version = (version << 16) | number;
    return TRUE;
}

}  // namespace

const wchar_t CSelfUpdateWorkFlow::kPackageName[] = L"trovel.zip";
const wchar_t CSelfUpdateWorkFlow::kProgramName[] = L"trovel.exe";

CSelfUpdateWorkFlow::CSelfUpdateWorkFlow(CUpdateDataCenter* dataCenter, const CString& ownProgram)
    : m_state(SELFFLOW_NOT_STARTED), m_mode(SELFUPDATE_NONE), m_copyPending(FALSE), m_parent(nullptr),
      m_dataCenter(dataCenter), m_ownProgram(ownProgram), m_localVersion(0), m_newVersion(0), m_packageHash(),
      m_unpackedSha256(), m_unpackedKnown(FALSE), m_retried(FALSE), m_wait(DefaultWait), m_download(this)
{
    // The pointer may stay null when there is no application object; QueryNewestUpdateInfo then
    // fails, and the query ends as failed.
    if (!m_dataCenter && GetUpdateApp())
        m_dataCenter = GetUpdateApp()->GetDataCenter();
    if (m_ownProgram.IsEmpty())
        m_ownProgram = GetModulePath();
}

CSelfUpdateWorkFlow::~CSelfUpdateWorkFlow()
{
    // Both helpers report back to this object, so they are told to end while its members still
    // exist.
    m_download.CancelDownload();
    m_unzip.Stop();
}

// Command-line section

BOOL CSelfUpdateWorkFlow::ParseParamFlag(const wchar_t* name)
{
    if (!name)
        return FALSE;
    if (wcscmp(name, L"copy") == 0)
    {
        // The path is expected as the next parameter. Until ParseParamNotFlag takes it,
        // m_copyPending keeps IsComplete at FALSE.
        m_mode = SELFUPDATE_COPY;
        m_copyPending = TRUE;
        return TRUE;
    }
    if (wcscmp(name, L"newest") == 0)
    {
        m_mode = SELFUPDATE_NEWEST;
        return TRUE;
    }
    return FALSE;
}

BOOL CSelfUpdateWorkFlow::ParseParamNotFlag(const wchar_t* text)
{
    // Free text is accepted just once after "copy"; a stray or second text is refused.
    if (!m_copyPending || !text)
        return FALSE;
    m_copyPath = text;
    m_copyPending = FALSE;
    return TRUE;
}

// Paths

CString CSelfUpdateWorkFlow::GetTargetPath()
{
    // Outside copy mode the running program is itself the target. In copy mode a missing path
    // stays empty, so RunCopyStage fails at the version check instead of taking its own file as
    // the target.
    if (m_copyPath.IsEmpty() && m_mode != SELFUPDATE_COPY)
        m_copyPath = m_ownProgram;
    return m_copyPath;
}

CString CSelfUpdateWorkFlow::GetTargetFolder()
{
    const CString target = GetTargetPath();
    // Keeps the trailing backslash: for "C:\App\a.exe" ReverseFind gives 6 and Left(7) gives
    // "C:\App\". Without a backslash it gives -1, so the folder is empty.
    return target.Left(target.ReverseFind(L'\\') + 1);
}

CString CSelfUpdateWorkFlow::GetPackageFolder() const
{
    // The update root is the user's own folder; a shared temporary folder is never used for a
    // program that is started afterwards.
    CString folder;
    // The update root must end in a backslash, since none is added. Version 30008 gives a folder
    // "30008\" below it, so the files of different versions do not mix. m_newVersion must be set
    // before any package path is built.
    folder.Format(L"%ls%lu\\", CUpdateDataCenter::GetUpdateRoot().GetString(), m_newVersion);
    return folder;
}

void CSelfUpdateWorkFlow::BuildRelaunchCommandLine(CString& commandLine)
{
    // The program is quoted because its path may hold spaces. Both strings are empty until a stage
    // has set them, so the result is of use only after the flow has ended with a program to start.
    commandLine.Format(L"\"%ls\" %ls ", m_relaunchProgram.GetString(), m_relaunchSwitches.GetString());
}

CString CSelfUpdateWorkFlow::GetRelaunchCommandLine()
{
    CString commandLine;
    BuildRelaunchCommandLine(commandLine);
    return commandLine;
}

// Steps

int CSelfUpdateWorkFlow::Start(int, int)
{
    FireEvtStartSelfUpdate();
    // Comes before the switch because Next may start the query at once, and that must already use
    // the proxy settings.
    CNqUpdateNetworkInfo::GetInstance().ApplyProxy();
    // The unzip reports through the UI proxy, whose window must belong to this (the UI) thread.
    CUIProxy::GetInstance();
    switch (m_mode)
    {
    case SELFUPDATE_NONE:
        m_state = SELFFLOW_QUERY;
        Next(0, 0);
        break;
    case SELFUPDATE_COPY:
        m_state = SELFFLOW_COPY;
        Next(0, 0);
        break;
    default:
        // Reached with "/newest": the check was already made, so the program goes on without
        // another query. Querying again here would repeat the cycle at each relaunch.
        m_state = SELFFLOW_FINISHED;
        Exit(kExitContinue, 0);
        break;
    }
    return 1;
}

// Starts the work of m_state and returns 1 in any case. A step that cannot start is reported
// through OnResult, not through the return value.
int CSelfUpdateWorkFlow::Next(int, int)
{
    switch (m_state)
    {
    case SELFFLOW_QUERY:
    {
        CFileInfoReader reader;
        WORD major = 0, minor = 0, build = 0, revision = 0;
        if (!reader.Open(GetTargetPath()) || !reader.GetVersion(major, minor, build, revision))
        {
            m_localVersion = 0;
            FireEvtGetLocalVersionFailed();
            OnResult(kQueryFailed, 0);
            break;
        }
        m_localVersion = DWORD(major) * kVersionMajorFactor + minor;
        // TRUE means only that the transfer was started; the answer arrives in OnDownloadComplete.
        if (!QueryNewestUpdateInfo())
        {
            FireEvtQueryNewVersionFailed();
            OnResult(kQueryFailed, 0);
        }
        break;
    }
    case SELFFLOW_PACKAGE:
        // A package left by an earlier run is checked first and, if good, unpacked without a
        // download. A missing one falls through to DownloadPackage; a bad one must be deleted
        // before that.
        switch (CheckPackage())
        {
        case PACKAGE_GOOD:
            if (!StartUnzip())
            {
                FireEvtPackageDamaged();
                OnResult(kPackageFailed, 0);
            }
            return 1;
        case PACKAGE_BAD:
            if (!DeleteBadPackage())
            {
                FireEvtPackageDamaged();
                OnResult(kPackageFailed, 0);
                return 1;
            }
            break;
        default:
            break;
        }
        if (!DownloadPackage())
        {
            FireEvtDownloadFailed();
            OnResult(kPackageFailed, 0);
        }
        break;
    case SELFFLOW_COPY:
        RunCopyStage();
        break;
    default:
        break;
    }
    return 1;
}

int CSelfUpdateWorkFlow::OnResult(int code, int value)
{
    switch (m_state)
    {
    case SELFFLOW_QUERY:
        if (code == kQueryNewer)
        {
            // The state changes before Next is called, because Next chooses its work by m_state.
            m_state = SELFFLOW_PACKAGE;
            Next(0, 0);
            break;
        }
        // Set before Exit, so that a late download or unzip notification finds the flow finished
        // and changes nothing.
        m_state = SELFFLOW_FINISHED;
        Exit(code == kQueryCurrent ? kExitContinue : code == kQueryCancelled ? kExitCancelled : kExitFailed, value);
        break;
    case SELFFLOW_PACKAGE:
        m_state = SELFFLOW_FINISHED;
        // Any code other than cancelled or failed counts as unpacked and asks the parent for the
        // relaunch.
        Exit(code == kPackageCancelled ? kExitCancelled : code == kPackageFailed ? kExitFailed : kExitRelaunch, value);
        break;
    case SELFFLOW_COPY:
        m_state = SELFFLOW_FINISHED;
        Exit(code == kCopyFailed ? kExitFailed : kExitContinue, value);
        break;
    // Results that come before the start or after the end are dropped, so the parent does not get
    // a second exit.
    default:
        break;
    }
    return 1;
}

int CSelfUpdateWorkFlow::Exit(int code, int value)
{
    // Without a parent the outcome is not sent anywhere; it can still be seen from m_state and the
    // events.
    if (m_parent)
        PostWorkFlowMessage(m_parent, WFM_CHILDEXIT, code, value);
    return 1;
}

int CSelfUpdateWorkFlow::Cancel()
{
    // Only the query and package stages can be cancelled; a copy is left to finish. The return
    // value is then the current state, otherwise the 1 of Exit.
    if (m_state != SELFFLOW_QUERY && m_state != SELFFLOW_PACKAGE)
        return m_state;
    // The end of the cancelled transfer is ignored by OnDownloadComplete, so the exit below is the
    // only one. An unzip already under way is not stopped here, but OnUnZipFinished drops its
    // result.
    m_download.CancelDownload();
    // Must be tested before m_state is overwritten below: only a cancelled query is recorded in
    // the state report.
    if (m_state == SELFFLOW_QUERY && m_dataCenter)
    {
        CAUStateReport& report = m_dataCenter->GetStateReport();
        report.OrCounter(kManuGeneral, kCancelledInQueryBits);
        report.SetFinishFlag(TRUE);
    }
    m_state = SELFFLOW_FINISHED;
    return Exit(kExitCancelled, 0);
}

// The query and the package

BOOL CSelfUpdateWorkFlow::QueryNewestUpdateInfo()
{
    if (!m_dataCenter)
        return FALSE;
    CString token;
    // The token is made from m_localVersion, so Next has to read the file version first.
    if (!MakeQueryKeyToken(token, m_localVersion))
        return FALSE;
    CString guid;
    m_dataCenter->GetClientInfo().GetGuid(guid);
    CComputerIDGenerator identity;
    identity.AddExtraString(guid);
    CString hash;
    // GenerateText returns bits. Only COMPUTERID_NO_TEXT stops the query; other bits are
    // tolerated.
    if (identity.GenerateText(hash) & COMPUTERID_NO_TEXT)
    {
        SELFLOG(kLogError, L"向Server查询更新列表，HTTP请求组织失败: %ls\n", L"HASH_CODE");
        return FALSE;
    }
    const DWORD language = m_dataCenter->GetLanguageId();
    // The chain stops at the first field that cannot be added, so an incomplete request is not
    // sent.
    if (!m_download.AddInfo(L"VERSION", kProtocolVersion) || !m_download.AddInfo(L"LOCAL_VERSION", m_localVersion) ||
        !m_download.AddInfo(L"KEY", token.GetString()) || !m_download.AddInfo(L"LANGUAGE", language) ||
        !m_download.AddInfo(L"TIMEDIFF", DWORD(NLS::GetTimeOffsetUTC())) || !m_download.AddInfo(L"LCID", language))
        return FALSE;
    if (!m_download.AddInfo(L"CLIENTIDENTITY", m_dataCenter->GetClientIdentity().GetString()) ||
        !m_download.AddInfo(L"HASH_CODE", hash.GetString()))
    {
        SELFLOG(kLogError, L"向Server查询更新列表，HTTP请求组织失败:ClientIdentity&HASH_CODE:: %ls\n", hash.GetString());
        return FALSE;
    }
    // The query answer and the package have separate size limits; the one for this request is set
    // before its transfer starts.
    CEngineSettings::ApplyTransferBounds(m_download, CEngineSettings::GetMaxAnswerBytes());
    m_download.SetEventMask(kEventMask);
    return m_download.Download(CUpdateDataCenter::GetSelfQueryUrl(), nullptr, nullptr, 0);
}

BOOL CSelfUpdateWorkFlow::DownloadPackage()
{
    CString token;
    // The address comes from HandleQueryAnswer, so nothing can be fetched before a newer version
    // was offered.
    if (m_packageUrl.IsEmpty() || !MakeQueryKeyToken(token, m_localVersion))
        return FALSE;
    if (!m_download.AddInfo(L"KEY", token.GetString()) || !m_download.AddInfo(L"UPDATEVERSION", m_localVersion))
        return FALSE;
    CEngineSettings::ApplyTransferBounds(m_download, CEngineSettings::GetMaxSelfUpdateBytes());
    m_download.SetEventMask(kEventMask);
    return m_download.Download(m_packageUrl, nullptr, nullptr, 0);
}

int CSelfUpdateWorkFlow::CheckPackage()
{
    const CString package = GetPackageFile();
    // No constant stands for a match: whatever is neither missing nor a mismatch goes on to the
    // signature.
    switch (CheckFileHash(package, m_packageHash))
    {
    case kHashFileMissing: return PACKAGE_MISSING;
    case kHashMismatch:
        SELFLOG(kLogError, L"%ls does not have the MD5 of the answer", package.GetString());
        return PACKAGE_BAD;
    default: break;
    }
    tagSIGNEDSUBJECT subject;
    subject.subject = CPackageSignature::kSelfSubject;
    // The subject names the version announced in the answer, so the signature is checked for that
    // version and not just for the file's bytes.
    subject.version = m_newVersion;
    subject.patch = 0;
    subject.kb = 0;
    CString reason;
    switch (CPackageSignature::CheckFile(package, subject, m_signature, reason))
    {
    case SIGCHECK_VERIFIED: return PACKAGE_GOOD;
    // An unsigned package that the signature policy lets through counts as good, but the reason is
    // logged at error level.
    case SIGCHECK_UNSIGNED_ALLOWED:
        SELFLOG(kLogError, L"%ls", reason.GetString());
        return PACKAGE_GOOD;
    default:
        SELFLOG(kLogError, L"%ls", reason.GetString());
        return PACKAGE_BAD;
    }
}

BOOL CSelfUpdateWorkFlow::DeleteBadPackage()
{
    const CString package = GetPackageFile();
    // When the deletion fails because the file is already gone, that is a success too: no
    // attributes can be read.
    if (DeleteFileW(package) || GetFileAttributesW(package) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    DeleteOnReboot(package);
    return FALSE;
}

BOOL CSelfUpdateWorkFlow::StartUnzip()
{
    const CString program = GetUnpackedProgram();
    // An older unpacked program must not pass for the new one.
    DeleteFileW(program);
    // Cleared until the new hash is known, so VerifyRelaunchProgram refuses the program while the
    // unpacking is under way or after it failed.
    m_unpackedKnown = FALSE;
    m_unzip.SetUIInterface(this);
    // A retry or repeated start would otherwise add a second pair for the same package.
    m_unzip.ClearPairs();
    // The size limit for the unpacked program is derived from the size of the package file.
    m_unzip.AddPair(GetPackageFile(), program, CEngineSettings::GetUnpackBound(GetFileSize32(GetPackageFile(), nullptr)));
    return m_unzip.Start();
}

void CSelfUpdateWorkFlow::OnUnZipFinished(int result)
{
    // After Cancel the unzip may still finish; its result must not bring the flow back to life.
    if (m_state != SELFFLOW_PACKAGE)
        return;
    const CString program = GetUnpackedProgram();
    // The hash is taken right after the unpacking and becomes the reference that
    // VerifyRelaunchProgram compares with later.
    if (result != UNZIP_OK || !CPackageSignature::ComputeFileSha256(program, m_unpackedSha256))
    {
        SELFLOG(kLogError, L"%ls could not be unpacked to a single program", GetPackageFile().GetString());
        FireEvtPackageDamaged();
        OnResult(kPackageFailed, 0);
        return;
    }
    m_unpackedKnown = TRUE;
    // Program and switches are set before OnResult, because that leads to Exit and the parent may
    // then ask for the command line. The path after /copy is the old program, quoted for spaces.
    m_relaunchProgram = program;
    m_relaunchSwitches.Format(L" /copy \"%ls\" ", GetTargetPath().GetString());
    OnResult(kPackageUnpacked, 0);
}

BOOL CSelfUpdateWorkFlow::VerifyRelaunchProgram()
{
    // Only the unpacked program needs the check; a relaunch of the installed one passes. The
    // comparison ignores case, as Windows paths do.
    if (m_relaunchProgram.CompareNoCase(GetUnpackedProgram()) != 0 || m_newVersion == 0)
        return TRUE;  // not a downloaded program
    BYTE now[CPackageSignature::kSha256Bytes];
    // Three things must hold: a reference hash exists, the package on disk still passes both of
    // its checks, and the program still has the hash from the unpacking.
    if (!m_unpackedKnown || CheckPackage() != PACKAGE_GOOD ||
        !CPackageSignature::ComputeFileSha256(m_relaunchProgram, now) ||
        memcmp(now, m_unpackedSha256, sizeof(now)) != 0)
    {
        SELFLOG(kLogError, L"%ls changed after it was checked; it is not started", m_relaunchProgram.GetString());
        return FALSE;
    }
    return TRUE;
}

// Download notifications

void CSelfUpdateWorkFlow::OnDownloadConnecting(CJvHttpDownload*) { FireEvtConnectingServer(); }
void CSelfUpdateWorkFlow::OnDownloadConnected(CJvHttpDownload*) { FireEvtConnectionEstablished(); }
void CSelfUpdateWorkFlow::OnDownloadBegin(CJvHttpDownload*) { FireEvtDownloadStarted(); }

void CSelfUpdateWorkFlow::OnDownloadProgress(CJvHttpDownload*, DWORD done, DWORD total)
{
    // A total of 0 is shown as 100 percent, which also avoids a division by zero. The product is
    // formed in double because DWORD would overflow above 42,949,672 bytes: 50,000,000 of
    // 200,000,000 gives 25.
    FireEvtDownloadProgress(total == 0 ? kFullPercent : unsigned(double(done) * 100.0 / double(total)));
}

void CSelfUpdateWorkFlow::OnDownloadComplete(CJvHttpDownload* download, int endCode)
{
    // Cancel has already finished the flow and told the parent.
    if (endCode == JVHTTP_END_CANCELLED)
        return;
    if (endCode != JVHTTP_END_OK && endCode != JVHTTP_END_OK_UNSIZED)
    {
        // One download object serves both requests, so the state tells which of them has ended.
        if (m_state == SELFFLOW_QUERY)
        {
            FireEvtQueryNewVersionFailed();
            OnResult(kQueryFailed, 0);
        }
        else
        {
            FireEvtDownloadFailed();
            OnResult(kPackageFailed, 0);
        }
        return;
    }
    FireEvtDownloadCompleted();
    if (m_state == SELFFLOW_QUERY)
        HandleQueryAnswer(download);
    else if (m_state == SELFFLOW_PACKAGE)
        HandlePackage(download);
}

void CSelfUpdateWorkFlow::HandleQueryAnswer(CJvHttpDownload* download)
{
    const CString answer = CUpdateDataCenter::GetUpdateListDbPath();
    // The body is moved aside and deleted at once; the answer is read from the fields that
    // QueryInfo returns.
    download->MoveDownloadFile(answer, TRUE);
    DeleteFileW(answer);
    int result = 0;
    if (!download->QueryInfo(L"RESULT", &result))
    {
        FireEvtQueryNewVersionFailed();
        OnResult(kQueryFailed, 0);
        return;
    }
    // 0 means that no newer client is offered. Other results must come with version, address and
    // hash.
    if (result == 0)
    {
        m_relaunchProgram = GetTargetPath();
        m_relaunchSwitches = L" /newest ";
        OnResult(kQueryCurrent, 0);
        return;
    }
    DWORD version = 0;
    CJvStringW url;
    // Holds the buffer's size on the way in and the number of bytes received on the way out. A
    // hash that is not exactly 16 bytes long fails the query, as does version 0, which stands for
    // no version in VerifyRelaunchProgram.
    DWORD hashBytes = sizeof(m_packageHash);
    if (!download->QueryInfo(L"UPDATE_VERSION", &version) || !download->QueryInfo(L"UPDATE_URL", url) ||
        !download->QueryInfo(L"UPDATE_HASH", m_packageHash, &hashBytes) || hashBytes != kHashBytes || version == 0)
    {
        FireEvtQueryNewVersionFailed();
        OnResult(kQueryFailed, 0);
        return;
    }
    // With 30007 running, an offer of 30007 or 30006 ends as current; 30008 goes on.
    if (version <= m_localVersion)
    {
        // A genuinely signed older client is still an older client: replaying it would bring back
        // its faults. Nothing is fetched; the running client goes on as the current one.
        SELFLOG(kLogError, L"update client %lu offered, not newer than the running %lu: refused", version,
                m_localVersion);
        m_relaunchProgram = GetTargetPath();
        m_relaunchSwitches = L" /newest ";
        OnResult(kQueryCurrent, 0);
        return;
    }
    // These fields are filled before OnResult, which runs the package stage at once and builds its
    // paths and checks from them.
    m_newVersion = version;
    m_packageUrl = url.GetString();
    CJvStringW signature;
    // A missing signature is not an error at this point; CheckPackage decides whether the package
    // may do without one.
    m_signature = download->QueryInfo(L"UPDATE_SIGNATURE", signature) ? CString(signature.GetString()) : CString();
    SELFLOG(kLogInfo, L"newer update client %lu at %ls", m_newVersion, m_packageUrl.GetString());
    OnResult(kQueryNewer, 0);
}

void CSelfUpdateWorkFlow::HandlePackage(CJvHttpDownload* download)
{
    const CString package = GetPackageFile();
    if (!CreateDirectoriesForPath(GetPackageFolder()) || !download->MoveDownloadFile(package, TRUE))
    {
        FireEvtPackageDamaged();
        OnResult(kPackageFailed, 0);
        return;
    }
    const int check = CheckPackage();
    if (check == PACKAGE_GOOD)
    {
        if (!StartUnzip())
        {
            FireEvtPackageDamaged();
            OnResult(kPackageFailed, 0);
        }
        return;
    }
    // One new download is allowed. A first bad package is deleted and fetched again; a second one
    // ends the flow and stays on disk, where Next deletes it if a later run is offered the same
    // version.
    if (m_retried || (check == PACKAGE_BAD && !DeleteBadPackage()))
    {
        FireEvtPackageDamaged();
        OnResult(kPackageFailed, 0);
        return;
    }
    m_retried = TRUE;
    if (!DownloadPackage())
    {
        FireEvtPackageDamaged();
        OnResult(kPackageFailed, 0);
    }
}

// The copy

BOOL CSelfUpdateWorkFlow::WaitForOldProgram()
{
    CProcessUtil processes;
    const CString target = GetTargetPath();
    // At most 30000 / 200 = 150 checks with a wait after each. The time spent in counting
    // processes is not included.
    for (DWORD waited = 0; waited < kOldProgramWaitMs; waited += kOldProgramPollMs)
    {
        if (processes.CountProcesses(target) <= 0)
            return TRUE;
        m_wait(kOldProgramPollMs);
    }
    SELFLOG(kLogError, L"%ls is still running; copying over it anyway", target.GetString());
    return FALSE;
}

void CSelfUpdateWorkFlow::RunCopyStage()
{
    FireEvtUpgrading();
    const CString target = GetTargetPath();
    ULONGLONG ownVersion = 0, targetVersion = 0;
    if (!ReadFileVersion(m_ownProgram, ownVersion) || !ReadFileVersion(target, targetVersion) ||
        ownVersion <= targetVersion)
    {
        // Only a newer program replaces the installed one; an unreadable version is not newer.
        SELFLOG(kLogError, L"%ls is not newer than %ls: not copied", m_ownProgram.GetString(), target.GetString());
        FireEvtCopyFailed();
        OnResult(kCopyFailed, 0);
        return;
    }
    // The old program started this one and is ending: copying before it is gone would race it.
    WaitForOldProgram();
    BOOL copied = FALSE;
    for (DWORD attempt = 0; attempt < kCopyAttempts && !copied; ++attempt)
    {
        // The pause comes before each attempt, the first included, which gives the file time to be
        // released. Three failures cost 3 seconds of pauses.
        m_wait(kCopyPauseMs);
        copied = !target.IsEmpty() && CopyFileForce(m_ownProgram, target);
    }
    if (!copied)
    {
        SELFLOG(kLogError, L"%ls could not be replaced", target.GetString());
        FireEvtCopyFailed();
        OnResult(kCopyFailed, 0);
        return;
    }
    FireEvtUpgradeComplete();
    // The replaced program is started next, not this temporary one, and "/newest" keeps it from
    // querying again.
    m_relaunchProgram = target;
    m_relaunchSwitches = L" /newest ";
    // Windows does not delete the file of a running program, so this one and the package beside it
    // are left for the next restart.
    DeleteOnReboot(m_ownProgram);
    const CString ownFolder = m_ownProgram.Left(m_ownProgram.ReverseFind(L'\\') + 1);
    DeleteOnReboot(ownFolder + kPackageName);
    OnResult(kCopyDone, 0);
}
