/*
 * Downloads one URL at a time into a file, on a worker thread that the first successful Start
 * creates and later ones reuse. Start copies settings and request fields into a Job; the worker
 * follows redirects, checks status and length, writes the body and reports to the sink. Settings,
 * job pointers and results are shared under m_cs, while a flag and an event carry a cancel into
 * blocking waits. Shutdown must come before the owner's last Release, because the worker holds a
 * reference of its own and otherwise waits for work forever.
 */
#include "CJvHttpDownloadImpl.h"

#include "HttpFieldCodec.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvLog.h"
#include "common/ByteIo.h"
#include "common/StreamDigests.h"

#include <wininet.h>

#include <process.h>
#include <wchar.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace
{

const DWORD kDefaultIdleTimeout = 60000;
const DWORD kReadChunk = 1024 * 1024;
// Both limits are enforced in AddField, so Start can copy the fields without checking them again.
const size_t kMaxFields = 256;
const size_t kMaxHeaderBytes = 64 * 1024;

// One setting for all downloads of the process, with its own lock because no single download's
// m_cs could guard it.
struct TempFolderState
{
    CRITICAL_SECTION cs;
    std::wstring given; // as given: a plain path or a path of the file system; empty: the system's
    TempFolderState() { InitializeCriticalSection(&cs); }
};

TempFolderState& TempState()
{
    static TempFolderState s;
    return s;
}

// The real path of a plain path or a path of the file system; false when refused or unknown.
bool RealPath(LPCWSTR path, std::wstring* out)
{
    if (!path || !*path)
        return false;
    // Plain paths come back unchanged; unknown roots and escaping root paths are refused.
    CJvStringW real;
    if (FAILED(FS::ResolvePath(path, real)) || real.IsEmpty())
        return false;
    *out = real.GetString();
    return true;
}

void CreateFolders(const std::wstring& folder)
{
    std::wstring cur;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        cur += folder[i];
        if ((folder[i] == L'\\' || folder[i] == L'/') && cur.size() > 3)
            CreateDirectoryW(cur.c_str(), nullptr);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
}

// The arguments go through a va_list unchecked, so strings must be passed as c_str() and 64-bit
// counts as text made with to_wstring.
void Log(LPCWSTR func, LPCWSTR format, ...)
{
    tagLogObj rec = {};
    rec.nLevel = 3;
    rec.dwThreadId = GetCurrentThreadId();
    rec.dwTickCount = GetTickCount();
    rec.pszFile = L"JvHttpDownload";
    rec.pszFunc = func;
    va_list a;
    va_start(a, format);
    JvLog_DoJvLogVW(&rec, L"Lorrel", format, a);
    va_end(a);
}

std::string Narrow(const std::wstring& w)
{
    std::string s;
    s.reserve(w.size());
    for (wchar_t c : w)
    {
        if (c < 0x80)
        {
            s += char(c);
        }
        else
        {
            char buf[8];
            int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, buf, sizeof(buf), nullptr, nullptr);
            s.append(buf, size_t(n > 0 ? n : 0));
        }
    }
    return s;
}

// Redirects a download follows before it ends with the redirect's status.
const int kMaxRedirects = 10;
const DWORD kRedirectStatuses[] = {301, 302, 303, 307, 308};
// Kept out of the redirect list: it is an answer to If-Modified-Since and leads nowhere else.
const DWORD kNotModified = 304;
const wchar_t kIfModifiedSince[] = L"If-Modified-Since: ";

// Splits an http or https URL; *logUrl is the URL without credentials or query, for the log.
bool CrackUrl(const wchar_t* url, CHttpTransfer::Target* target, std::wstring* logUrl)
{
    // InternetCrackUrlW fails when a part does not fit its buffer, so an overlong URL is refused,
    // not cut. On return the length members hold the real lengths, and the strings below are built
    // from those.
    wchar_t scheme[16], host[256], user[256], pass[256], path[4096], extra[4096];
    URL_COMPONENTSW uc = {};
    uc.dwStructSize = sizeof(uc);
    uc.lpszScheme = scheme;
    uc.dwSchemeLength = 16;
    uc.lpszHostName = host;
    uc.dwHostNameLength = 256;
    uc.lpszUserName = user;
    uc.dwUserNameLength = 256;
    uc.lpszPassword = pass;
    uc.dwPasswordLength = 256;
    uc.lpszUrlPath = path;
    uc.dwUrlPathLength = 4096;
    uc.lpszExtraInfo = extra;
    uc.dwExtraInfoLength = 4096;
    if (!InternetCrackUrlW(url, 0, 0, &uc))
        return false;
    if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    if (uc.dwHostNameLength == 0)
        return false;
    CHttpTransfer::Target t;
    t.host.assign(host, uc.dwHostNameLength);
    t.port = uc.nPort;
    t.user.assign(user, uc.dwUserNameLength);
    t.password.assign(pass, uc.dwPasswordLength);
    t.pathAndQuery.assign(path, uc.dwUrlPathLength);
    if (t.pathAndQuery.empty())
        t.pathAndQuery = L"/";
    t.pathAndQuery.append(extra, uc.dwExtraInfoLength);
    t.secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
    *logUrl = std::wstring(t.secure ? L"https://" : L"http://") + t.host + L":" + std::to_wstring(t.port) +
              std::wstring(path, uc.dwUrlPathLength);
    *target = t;
    return true;
}

bool SameHost(const CHttpTransfer::Target& a, const CHttpTransfer::Target& b)
{
    // The port counts as well: another port on the same machine is another server and gets neither
    // the request fields nor the original credentials.
    return _wcsicmp(a.host.c_str(), b.host.c_str()) == 0 && a.port == b.port;
}

// The value of one answer header, empty when the answer has none.
std::wstring HeaderValue(const std::wstring& raw, const wchar_t* name)
{
    const size_t n = wcslen(name);
    size_t pos = 0;
    while (pos < raw.size())
    {
        size_t end = raw.find(L"\r\n", pos);
        if (end == std::wstring::npos)
            end = raw.size();
        // The length test comes first so that raw[pos + n] still lies within this line. The colon
        // test keeps a longer name that merely starts with the wanted one from matching.
        if (end - pos > n && raw[pos + n] == L':' && _wcsnicmp(raw.c_str() + pos, name, n) == 0)
        {
            size_t v = raw.find_first_not_of(L" \t", pos + n + 1);
            return v == std::wstring::npos || v >= end ? std::wstring() : raw.substr(v, end - v);
        }
        pos = end + 2;
    }
    return std::wstring();
}

// Where a redirect's Location leads from target: an absolute URL, a path on the same server or a
// path relative to the current one.
bool RedirectTarget(const CHttpTransfer::Target& from, const std::wstring& location, CHttpTransfer::Target* to,
                    std::wstring* logUrl)
{
    std::wstring url = location;
    const std::wstring scheme = from.secure ? L"https:" : L"http:";
    const std::wstring origin = scheme + L"//" + from.host + L":" + std::to_wstring(from.port);
    if (url.compare(0, 2, L"//") == 0)
        url = scheme + url;
    else if (!url.empty() && url[0] == L'/')
        url = origin + url;
    else if (_wcsnicmp(url.c_str(), L"http://", 7) != 0 && _wcsnicmp(url.c_str(), L"https://", 8) != 0)
    {
        // The query goes first, since it may contain slashes itself. From /a/b.txt?x=/1 the path
        // is /a/b.txt, the folder /a/, and a Location of c.txt leads to /a/c.txt.
        std::wstring folder = from.pathAndQuery.substr(0, from.pathAndQuery.find(L'?'));
        folder = folder.substr(0, folder.rfind(L'/') + 1);
        url = origin + (folder.empty() ? L"/" : folder) + url;
    }
    return CrackUrl(url.c_str(), to, logUrl);
}

} // namespace

// The count starts at 1 for the creator. The wake event resets itself once the worker has taken
// it; the cancel event is manual, so it stays signalled for every wait of a cancelled job until
// the next job clears it.
CJvHttpDownloadImpl::CJvHttpDownloadImpl(CJvHttpDownload* owner)
    : m_refs(1), m_owner(owner), m_sink(nullptr), m_mask(JVHTTP_EVENT_ALL),
      m_idleTimeout(kDefaultIdleTimeout), m_bodyLimit(0), m_minRate(0), m_graceMs(0), m_digests(false), m_status(0),
      m_received(0), m_digestsKnown(false), m_md5(), m_sha256(), m_bodyIsTemp(false), m_state(Idle), m_pending(nullptr),
      m_current(nullptr), m_hThread(nullptr), m_threadId(0), m_hWake(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_hCancel(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_cancelFlag(0), m_quit(false), m_orphaned(false)
{
    InitializeCriticalSection(&m_cs);
}

// Runs only when the last reference is gone, and the worker holds one while it runs, so no thread
// can still be using the events or the lock.
CJvHttpDownloadImpl::~CJvHttpDownloadImpl()
{
    delete m_pending;
    delete m_current;
    if (m_hThread)
        CloseHandle(m_hThread);
    CloseHandle(m_hWake);
    CloseHandle(m_hCancel);
    DeleteCriticalSection(&m_cs);
}

void CJvHttpDownloadImpl::AddRef()
{
    InterlockedIncrement(&m_refs);
}

void CJvHttpDownloadImpl::Release()
{
    if (InterlockedDecrement(&m_refs) == 0)
        delete this;
}

void CJvHttpDownloadImpl::SetSink(CJvHttpDownloadSink* sink)
{
    EnterCriticalSection(&m_cs);
    // Shutdown clears the sink for good; a sink set later would be called by nobody and is
    // ignored.
    if (!m_quit)
        m_sink = sink;
    LeaveCriticalSection(&m_cs);
}

CJvHttpDownloadSink* CJvHttpDownloadImpl::GetSink()
{
    EnterCriticalSection(&m_cs);
    CJvHttpDownloadSink* s = m_sink;
    LeaveCriticalSection(&m_cs);
    return s;
}

void CJvHttpDownloadImpl::SetEventMask(DWORD mask)
{
    EnterCriticalSection(&m_cs);
    m_mask = mask;
    LeaveCriticalSection(&m_cs);
}

DWORD CJvHttpDownloadImpl::GetEventMask()
{
    EnterCriticalSection(&m_cs);
    DWORD m = m_mask;
    LeaveCriticalSection(&m_cs);
    return m;
}

void CJvHttpDownloadImpl::SetIdleTimeout(DWORD ms)
{
    EnterCriticalSection(&m_cs);
    // Zero brings back the default of 60000 ms. Like the other settings this reaches a job only
    // through the copy made in Start, so a running download keeps its old value.
    m_idleTimeout = ms ? ms : kDefaultIdleTimeout;
    LeaveCriticalSection(&m_cs);
}

void CJvHttpDownloadImpl::SetBodyLimit(ULONGLONG maxBytes)
{
    EnterCriticalSection(&m_cs);
    m_bodyLimit = maxBytes;
    LeaveCriticalSection(&m_cs);
}

void CJvHttpDownloadImpl::SetDigests(bool on)
{
    EnterCriticalSection(&m_cs);
    m_digests = on;
    LeaveCriticalSection(&m_cs);
}

// A rate of zero switches the time limit off. The grace is added once to the time that the size
// needs at this rate.
void CJvHttpDownloadImpl::SetMinimumRate(DWORD bytesPerSecond, DWORD graceMs)
{
    EnterCriticalSection(&m_cs);
    m_minRate = bytesPerSecond;
    m_graceMs = graceMs;
    LeaveCriticalSection(&m_cs);
}

void CJvHttpDownloadImpl::ClearFields()
{
    EnterCriticalSection(&m_cs);
    m_fields.clear();
    LeaveCriticalSection(&m_cs);
}

// Adds a field or replaces the one whose name differs at most in case. The fields stay for later
// downloads until ClearFields.
BOOL CJvHttpDownloadImpl::AddField(LPCWSTR name, const std::string& wire)
{
    if (!CHttpFieldCodec::IsValidName(name))
        return FALSE;
    EnterCriticalSection(&m_cs);
    size_t bytes = 0;
    Field* existing = nullptr;
    for (Field& f : m_fields)
    {
        if (_wcsicmp(f.name.c_str(), name) == 0)
            existing = &f;
        else
            bytes += f.name.size() + f.wire.size() + 9;
    }
    bytes += wcslen(name) + wire.size() + 9;
    BOOL ok = FALSE;
    if (bytes <= kMaxHeaderBytes && (existing || m_fields.size() < kMaxFields))
    {
        if (existing)
            existing->wire = wire; // a field added again keeps its place
        else
            m_fields.push_back({name, wire});
        ok = TRUE;
    }
    LeaveCriticalSection(&m_cs);
    return ok;
}

int CJvHttpDownloadImpl::GetFieldCount()
{
    EnterCriticalSection(&m_cs);
    int n = int(m_fields.size());
    LeaveCriticalSection(&m_cs);
    return n;
}

// Everything that can be refused is checked before the lock is taken. Returns FALSE while a job is
// queued or running, but works from OnDownloadComplete, where the state is already Ending.
BOOL CJvHttpDownloadImpl::Start(LPCWSTR url, LPCWSTR ifModifiedSince, LPCWSTR targetFile, DWORD flags)
{
    // Unknown flag bits are refused, not ignored.
    if (!url || !*url || (flags & ~DWORD(JVHTTP_DOWNLOAD_NO_REDIRECT)))
        return FALSE;
    Job* job = new Job;
    if (!CrackUrl(url, &job->target, &job->url))
    {
        delete job;
        return FALSE;
    }
    job->flags = flags;
    job->proxy = CProxyConfig::Current();
    if (targetFile && *targetFile && !RealPath(targetFile, &job->targetFile))
    {
        delete job;
        return FALSE;
    }
    if (ifModifiedSince && *ifModifiedSince)
    {
        // A CR or LF in the value would end the header line early and turn the rest into further
        // lines.
        if (wcspbrk(ifModifiedSince, L"\r\n"))
        {
            delete job;
            return FALSE;
        }
        // This line has to stay the first of the headers: RunJob recognises a conditional request
        // by the start of the string.
        job->headers += kIfModifiedSince;
        job->headers += ifModifiedSince;
        job->headers += L"\r\n";
    }
    job->headersForOtherHosts = job->headers; // the request fields go only to the host asked

    EnterCriticalSection(&m_cs);
    for (const Field& f : m_fields)
    {
        job->headers += CHttpFieldCodec::Prefix();
        job->headers += f.name;
        job->headers += L": ";
        job->headers.append(f.wire.begin(), f.wire.end());
        job->headers += L"\r\n";
    }
    job->idleTimeout = m_idleTimeout;
    job->bodyLimit = m_bodyLimit;
    job->minRate = m_minRate;
    job->graceMs = m_graceMs;
    job->digests = m_digests;
    BOOL ok = FALSE;
    if (!m_quit && m_state != Queued && m_state != Running)
    {
        if (!m_hThread)
        {
            unsigned id = 0;
            // Taken before the thread exists, so that the Release at the end of ThreadMain always
            // has a reference to give back.
            AddRef(); // the worker's reference
            // Created suspended so that the handle and the thread id are stored before the worker
            // runs; Shutdown compares that id to learn whether it is called on the worker.
            uintptr_t h = _beginthreadex(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, &id);
            if (h)
            {
                m_hThread = reinterpret_cast<HANDLE>(h);
                m_threadId = id;
                ResumeThread(m_hThread);
            }
            else
            {
                // A plain decrement is enough, as the caller's own reference keeps the count above
                // zero.
                InterlockedDecrement(&m_refs);
            }
        }
        if (m_hThread)
        {
            m_pending = job;
            // The worker owns the job from here. The null pointer makes the delete below free only
            // a job that was not accepted.
            job = nullptr;
            m_state = Queued;
            SetEvent(m_hWake);
            ok = TRUE;
        }
    }
    LeaveCriticalSection(&m_cs);
    delete job;
    return ok;
}

// Only asks for the end: the worker still finishes the job and sends the complete event. Returns
// FALSE when nothing is queued or running.
BOOL CJvHttpDownloadImpl::Cancel()
{
    EnterCriticalSection(&m_cs);
    Job* j = m_state == Running ? m_current : (m_state == Queued ? m_pending : nullptr);
    if (j)
    {
        // The mark in the job is needed besides the shared flag, because the worker sets that flag
        // anew from the job when it takes it. Without the mark, cancelling a queued job would be
        // lost.
        j->cancelled = true;
        SetCancelled(true);
    }
    LeaveCriticalSection(&m_cs);
    return j != nullptr;
}

BOOL CJvHttpDownloadImpl::IsBusy()
{
    EnterCriticalSection(&m_cs);
    BOOL busy = m_state == Queued || m_state == Running;
    LeaveCriticalSection(&m_cs);
    return busy;
}

bool CJvHttpDownloadImpl::FindAnswer(LPCWSTR name, std::string* wire)
{
    if (!name)
        return false;
    bool found = false;
    EnterCriticalSection(&m_cs);
    // The names were stored without the prefix, so callers ask for the bare name. When the answer
    // repeats a field, the first one wins.
    for (const auto& a : m_answer)
    {
        if (_wcsicmp(a.first.c_str(), name) == 0)
        {
            *wire = a.second;
            found = true;
            break;
        }
    }
    LeaveCriticalSection(&m_cs);
    return found;
}

DWORD CJvHttpDownloadImpl::GetStatus()
{
    EnterCriticalSection(&m_cs);
    DWORD s = m_status;
    LeaveCriticalSection(&m_cs);
    return s;
}

// The digests can be read from OnDownloadComplete on; before that the buffers stay untouched and
// false comes back. After a download that broke off they cover only what was written until then,
// so they do not show that the body is whole.
bool CJvHttpDownloadImpl::GetDigests(BYTE md5[16], BYTE sha256[32])
{
    EnterCriticalSection(&m_cs);
    const bool known = m_digestsKnown && m_state != Queued && m_state != Running;
    if (known)
    {
        memcpy(md5, m_md5, sizeof(m_md5));
        memcpy(sha256, m_sha256, sizeof(m_sha256));
    }
    LeaveCriticalSection(&m_cs);
    return known;
}

DWORD CJvHttpDownloadImpl::GetReceived()
{
    EnterCriticalSection(&m_cs);
    DWORD s = m_received;
    LeaveCriticalSection(&m_cs);
    return s;
}

// Hands the finished file over to the caller. After success the download no longer knows the file
// and will not delete it; after a failure it still does.
BOOL CJvHttpDownloadImpl::MoveBody(LPCWSTR path, BOOL bReplace)
{
    std::wstring target;
    if (!RealPath(path, &target))
        return FALSE;
    EnterCriticalSection(&m_cs);
    // Ending is allowed, so a sink can move the body from OnDownloadComplete. It must be moved
    // before the next job starts, which discards it.
    std::wstring body = (m_state == Queued || m_state == Running) ? std::wstring() : m_bodyPath;
    LeaveCriticalSection(&m_cs);
    if (body.empty())
        return FALSE;
    wchar_t a[MAX_PATH * 2], b[MAX_PATH * 2];
    // A body that already lies at the target needs no move, but still has to be given up below, or
    // a temporary file would be deleted later.
    bool same = GetFullPathNameW(body.c_str(), MAX_PATH * 2, a, nullptr) &&
                GetFullPathNameW(target.c_str(), MAX_PATH * 2, b, nullptr) && _wcsicmp(a, b) == 0;
    if (!same && !MoveFileExW(body.c_str(), target.c_str(),
                              (bReplace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_COPY_ALLOWED))
        return FALSE;
    EnterCriticalSection(&m_cs);
    // The lock was free during the move, so a new download may have stored its own path meanwhile;
    // that one must stay.
    if (m_bodyPath == body)
        m_bodyPath.clear();
    LeaveCriticalSection(&m_cs);
    return TRUE;
}

// Ends the worker for good. Called from another thread it returns only when the worker is done, so
// no sink call is running afterwards; the caller must not hold a lock that a sink callback may
// want.
void CJvHttpDownloadImpl::Shutdown()
{
    EnterCriticalSection(&m_cs);
    m_sink = nullptr;
    m_quit = true;
    // The worker owns the running job and deletes it itself, so it is only marked here. The
    // pending one will never be taken and is freed at once.
    if (m_current)
        m_current->cancelled = true;
    delete m_pending;
    m_pending = nullptr;
    SetCancelled(true);
    SetEvent(m_hWake);
    bool onWorker = m_hThread && m_threadId == GetCurrentThreadId();
    // Called from a sink callback, waiting for the worker would mean waiting for itself. The
    // worker is told instead to discard the body when its loop ends.
    if (onWorker)
        m_orphaned = true;
    HANDLE h = m_hThread;
    // Taking the handle out under the lock means a second call finds none, and neither waits nor
    // closes it again.
    m_hThread = nullptr;
    LeaveCriticalSection(&m_cs);
    if (h)
    {
        if (!onWorker)
            WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    if (!onWorker)
        DiscardBody();
}

BOOL CJvHttpDownloadImpl::SetTempFolder(LPCWSTR folder)
{
    std::wstring given = folder ? folder : L"";
    if (!given.empty())
    {
        std::wstring real;
        // The folder is resolved only to refuse a bad one. What is stored is the path as given,
        // which each download resolves again.
        if (!RealPath(given.c_str(), &real))
            return FALSE;
    }
    TempFolderState& s = TempState();
    EnterCriticalSection(&s.cs);
    s.given = given;
    LeaveCriticalSection(&s.cs);
    return TRUE;
}

// Gives the folder for a temporary body, ending in a separator. A stored folder that no longer
// resolves does not fail the download; the system's folder is used.
std::wstring CJvHttpDownloadImpl::ResolveTempFolder()
{
    TempFolderState& s = TempState();
    EnterCriticalSection(&s.cs);
    std::wstring given = s.given;
    LeaveCriticalSection(&s.cs);
    std::wstring real;
    if (given.empty() || !RealPath(given.c_str(), &real))
    {
        wchar_t buf[MAX_PATH + 1];
        DWORD n = GetTempPathW(MAX_PATH, buf);
        real.assign(buf, n);
    }
    if (!real.empty() && real.back() != L'\\' && real.back() != L'/')
        real += L'\\';
    return real;
}

unsigned __stdcall CJvHttpDownloadImpl::ThreadMain(void* p)
{
    CJvHttpDownloadImpl* self = static_cast<CJvHttpDownloadImpl*>(p);
    self->WorkerLoop();
    EnterCriticalSection(&self->m_cs);
    bool orphaned = self->m_orphaned;
    LeaveCriticalSection(&self->m_cs);
    if (orphaned)
        self->DiscardBody();
    // This may delete the object, so nothing may touch self afterwards.
    self->Release(); // the worker's reference, taken for it in Start
    return 0;
}

bool CJvHttpDownloadImpl::IsCancelled()
{
    // Exchanging 0 for 0 changes nothing; it is an atomic read that needs no lock.
    return InterlockedCompareExchange(&m_cancelFlag, 0, 0) != 0;
}

void CJvHttpDownloadImpl::SetCancelled(bool cancelled)
{
    // The flag is for code that polls, the event for code that waits. The flag is set first, so
    // whoever is woken by the event already finds it set.
    InterlockedExchange(&m_cancelFlag, cancelled ? 1 : 0);
    if (cancelled)
        SetEvent(m_hCancel);
    else
        ResetEvent(m_hCancel);
}

ULONGLONG CJvHttpDownloadImpl::DeadlineFor(const Job& job, ULONGLONG started, unsigned long long size)
{
    // Zero means no time limit, and leaving here also keeps the divisions below from dividing by
    // zero.
    if (!job.minRate)
        return 0;
    // Whole seconds and the remainder are computed apart so that a large size is not multiplied by
    // 1000 first. With 2500 bytes, a rate of 1000 and a grace of 5000 ms this is 5000 + 2000 +
    // 500, so 7500 ms after the start.
    return started + job.graceMs + size / job.minRate * 1000 + size % job.minRate * 1000 / job.minRate;
}

// Calls the sink on the current thread, which is the worker's. Returns false once the job is
// cancelled, even when no sink is set or the event is masked out, so callers can use it as their
// cancel check.
bool CJvHttpDownloadImpl::Notify(DWORD bit, int kind, DWORD a, DWORD b)
{
    EnterCriticalSection(&m_cs);
    CJvHttpDownloadSink* sink = m_sink;
    DWORD mask = m_mask;
    CJvHttpDownload* owner = m_owner;
    // The sink is called outside the lock, so a slow callback does not block other threads that
    // ask for status or want to cancel.
    LeaveCriticalSection(&m_cs);
    if (sink && (mask & bit))
    {
        switch (kind)
        {
        case 1:
            sink->OnDownloadConnecting(owner);
            break;
        case 2:
            sink->OnDownloadConnected(owner);
            break;
        case 3:
            sink->OnDownloadBegin(owner);
            break;
        case 4:
            sink->OnDownloadProgress(owner, a, b);
            break;
        case 5:
            sink->OnDownloadComplete(owner, int(a));
            break;
        default:
            break;
        }
    }
    return !IsCancelled();
}

void CJvHttpDownloadImpl::DiscardBody()
{
    EnterCriticalSection(&m_cs);
    // Only a temporary file is deleted; a target file named by the caller is merely forgotten. The
    // path is cleared under the lock before the delete, so MoveBody cannot pick up a file that is
    // about to go.
    std::wstring body = m_bodyIsTemp ? m_bodyPath : std::wstring();
    m_bodyPath.clear();
    m_bodyIsTemp = false;
    LeaveCriticalSection(&m_cs);
    if (!body.empty())
        DeleteFileW(body.c_str());
}

// Keeps only the answer's fields that carry the codec's prefix, with the prefix cut off. It runs
// for each answer, so a redirect's fields are replaced by those of the next answer.
void CJvHttpDownloadImpl::StoreAnswer(DWORD status, const std::wstring& raw)
{
    std::vector<std::pair<std::wstring, std::string>> fields;
    const std::wstring prefix = CHttpFieldCodec::Prefix();
    size_t pos = 0;
    while (pos < raw.size())
    {
        size_t end = raw.find(L"\r\n", pos);
        if (end == std::wstring::npos)
            end = raw.size();
        std::wstring line = raw.substr(pos, end - pos);
        pos = end + 2;
        size_t colon = line.find(L':');
        // The colon must lie beyond the prefix, so that at least one character of the name is
        // left.
        if (colon == std::wstring::npos || colon <= prefix.size())
            continue;
        if (_wcsnicmp(line.c_str(), prefix.c_str(), prefix.size()) != 0)
            continue;
        std::wstring name = line.substr(prefix.size(), colon - prefix.size());
        // The value is everything after the colon, a leading blank included.
        std::wstring value = line.substr(colon + 1);
        fields.emplace_back(name, Narrow(value));
    }
    EnterCriticalSection(&m_cs);
    m_status = status;
    // The list is built before the lock and swapped in, so readers see either the old answer or
    // the whole new one, with its status.
    m_answer.swap(fields);
    LeaveCriticalSection(&m_cs);
}

void CJvHttpDownloadImpl::WorkerLoop()
{
    for (;;)
    {
        WaitForSingleObject(m_hWake, INFINITE);
        // Jobs are taken until none is left, because a Start from the complete callback queues one
        // while the worker is busy. The wake event is then still set, and the next wait ends at
        // once, finds nothing and waits again.
        for (;;)
        {
            EnterCriticalSection(&m_cs);
            if (m_quit)
            {
                LeaveCriticalSection(&m_cs);
                return;
            }
            Job* job = m_pending;
            m_pending = nullptr;
            if (!job)
            {
                LeaveCriticalSection(&m_cs);
                break;
            }
            m_current = job;
            m_state = Running;
            // Clears a cancel left from the job before, but keeps one meant for this job while it
            // was queued. It happens under the same lock as the change to Running, so a Cancel
            // cannot slip in between and be wiped out.
            SetCancelled(job->cancelled);
            LeaveCriticalSection(&m_cs);

            // The body of the download before lives until here unless MoveBody took it.
            DiscardBody();
            EnterCriticalSection(&m_cs);
            m_answer.clear();
            m_status = 0;
            m_received = 0;
            m_digestsKnown = false;
            LeaveCriticalSection(&m_cs);

            int code = RunJob(*job);
            Log(L"Download", L"%s ended with %d, status %u, %u bytes", job->url.c_str(), code, GetStatus(),
                GetReceived());

            EnterCriticalSection(&m_cs);
            m_current = nullptr;
            // Set before the complete event, so that the sink may start the next download, move
            // the body or read the digests from within the callback.
            m_state = Ending;
            LeaveCriticalSection(&m_cs);
            delete job;
            Notify(JVHTTP_EVENT_COMPLETE, 5, DWORD(code));
            EnterCriticalSection(&m_cs);
            // The callback may have called Start, and its Queued must not be overwritten; a second
            // Start would then be accepted and replace the waiting job.
            if (m_state == Ending)
                m_state = Idle;
            // The callback may also have called Shutdown, after which no further job may run.
            bool stop = m_orphaned || m_quit;
            LeaveCriticalSection(&m_cs);
            if (stop)
                return;
        }
    }
}

// Carries one job from the first request to the closed file and returns how it ended. A file that
// was begun stays after a failure, until the next job or the end of the worker discards it if it
// is temporary.
int CJvHttpDownloadImpl::RunJob(Job& job)
{
    if (IsCancelled() || !Notify(JVHTTP_EVENT_CONNECTING, 1))
        return JVHTTP_END_CANCELLED;
    bool connected = false;
    auto onConnected = [this, &connected]
    {
        // Each redirect makes a new connection request, but the sink hears of the first one only.
        if (!connected)
        {
            connected = true;
            Notify(JVHTTP_EVENT_CONNECTED, 2);
        }
    };
    CHttpTransfer::Target target = job.target;
    std::wstring url = job.url;
    std::unique_ptr<CHttpTransfer> transfer;
    DWORD status = 0;
    // With a body limit the time limit is known from the start; else once the length arrives.
    const ULONGLONG started = GetTickCount64();
    ULONGLONG deadline = job.bodyLimit ? DeadlineFor(job, started, job.bodyLimit) : 0;
    for (int redirects = 0;; ++redirects)
    {
        transfer = CHttpTransfer::Make(target, job.proxy, m_hCancel, job.idleTimeout);
        // All hops share one deadline, so redirects do not extend the time allowed.
        transfer->SetDeadline(deadline);
        const std::wstring& headers = SameHost(target, job.target) ? job.headers : job.headersForOtherHosts;
        if (!transfer->Open(target, job.proxy, headers))
        {
            Log(L"Download", L"%s: cannot open the request, error %u", url.c_str(), transfer->LastError());
            return JVHTTP_END_CONNECT;
        }
        CHttpTransfer::Result r = transfer->Send(onConnected);
        // The flag is checked too, since a cancel may come from the connected callback or just
        // after the answer, when Send no longer reports it.
        if (r == CHttpTransfer::Cancelled || IsCancelled())
            return JVHTTP_END_CANCELLED;
        if (r == CHttpTransfer::TimedOut)
            return JVHTTP_END_TIMEOUT;
        if (r == CHttpTransfer::PastDeadline)
            return JVHTTP_END_TOO_SLOW;
        if (r == CHttpTransfer::Failed)
        {
            Log(L"Download", L"%s: no answer, error %u", url.c_str(), transfer->LastError());
            return transfer->LastError() == ERROR_INTERNET_TIMEOUT ? JVHTTP_END_TIMEOUT : JVHTTP_END_CONNECT;
        }
        status = transfer->StatusCode();
        const std::wstring raw = transfer->RawHeaders();
        // Stored before the redirect is looked at, so a chain that ends here leaves its last
        // status and fields to the caller.
        StoreAnswer(status, raw);
        const bool redirect =
            std::find(std::begin(kRedirectStatuses), std::end(kRedirectStatuses), status) != std::end(kRedirectStatuses);
        if (!redirect || (job.flags & JVHTTP_DOWNLOAD_NO_REDIRECT))
            break;
        // Ten redirects are followed; when the eleventh answer is one too, the loop ends and the
        // status check below turns it into JVHTTP_END_HTTP_STATUS.
        if (redirects == kMaxRedirects)
        {
            Log(L"Download", L"%s: more than %d redirects", job.url.c_str(), kMaxRedirects);
            break;
        }
        CHttpTransfer::Target next;
        std::wstring nextUrl;
        if (!RedirectTarget(target, HeaderValue(raw, L"Location"), &next, &nextUrl))
            break;
        // The caller's credentials go only to the server first asked, also when a chain comes back
        // to it. Credentials within the Location itself take precedence.
        if (next.user.empty() && SameHost(next, job.target))
        {
            next.user = job.target.user;
            next.password = job.target.password;
        }
        target = next;
        url = nextUrl;
    }
    CHttpTransfer& req = *transfer;
    bool conditional = job.headers.compare(0, wcslen(kIfModifiedSince), kIfModifiedSince) == 0;
    if (status == kNotModified && conditional)
        return JVHTTP_END_NOT_MODIFIED;
    if (status < 200 || status >= 300)
        return JVHTTP_END_HTTP_STATUS;
    long long length = req.ContentLength();
    // A body announced as too long is refused before any file is made. The sign is tested before
    // the cast, as -1 would become a huge number.
    if (job.bodyLimit && length >= 0 && (unsigned long long)length > job.bodyLimit)
    {
        Log(L"Download", L"%s: a body of %s bytes, more than the %s allowed", url.c_str(),
            std::to_wstring(length).c_str(), std::to_wstring(job.bodyLimit).c_str());
        return JVHTTP_END_TOO_LARGE;
    }
    // The time runs from the start of the job, so connecting and redirects use it up as well. With
    // neither a body limit nor a length there is no overall limit, only the idle timeout.
    if (!deadline && length >= 0)
    {
        deadline = DeadlineFor(job, started, (unsigned long long)length);
        req.SetDeadline(deadline);
    }

    std::wstring bodyPath = job.targetFile;
    bool isTemp = bodyPath.empty();
    if (isTemp)
    {
        std::wstring folder = ResolveTempFolder();
        CreateFolders(folder);
        wchar_t buf[MAX_PATH + 1];
        // With 0 as the number the call also creates the file, which reserves the name. That is
        // why a failed open below has to delete it.
        if (!GetTempFileNameW(folder.c_str(), L"jvd", 0, buf))
            return JVHTTP_END_FILE;
        bodyPath = buf;
    }
    HANDLE hFile = CreateFileW(bodyPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (isTemp)
            DeleteFileW(bodyPath.c_str());
        return JVHTTP_END_FILE;
    }
    EnterCriticalSection(&m_cs);
    m_bodyPath = bodyPath;
    m_bodyIsTemp = isTemp;
    LeaveCriticalSection(&m_cs);

    int code = JVHTTP_END_OK;
    unsigned long long done = 0;
    // The sink gets 0 as the total when the length is unknown or does not fit 32 bits.
    DWORD total = (length >= 0 && length <= 0xFFFFFFFFll) ? DWORD(length) : 0;
    CStreamDigests digests; // of what is written, as it is written: nobody reads the file again for them
    if (!Notify(JVHTTP_EVENT_BEGIN, 3))
    {
        code = JVHTTP_END_CANCELLED;
    }
    else
    {
        for (;;)
        {
            // With a limit, one byte more than it allows tells a longer body from one that ends there.
            DWORD cap = kReadChunk;
            // The difference cannot wrap, since done never passes the limit. With a limit of 1000
            // and 900 bytes done, 101 are asked for.
            if (job.bodyLimit && job.bodyLimit - done < cap)
                cap = DWORD(job.bodyLimit - done) + 1;
            const BYTE* data = nullptr;
            DWORD n = 0;
            CHttpTransfer::Result r = req.Read(cap, &data, &n);
            if (r == CHttpTransfer::Cancelled)
            {
                code = JVHTTP_END_CANCELLED;
                break;
            }
            if (r == CHttpTransfer::TimedOut)
            {
                code = JVHTTP_END_TIMEOUT;
                break;
            }
            if (r == CHttpTransfer::PastDeadline)
            {
                code = JVHTTP_END_TOO_SLOW;
                break;
            }
            if (r == CHttpTransfer::Failed)
            {
                code = req.LastError() == ERROR_INTERNET_TIMEOUT ? JVHTTP_END_TIMEOUT : JVHTTP_END_BROKEN;
                break;
            }
            if (n == 0)
                break;
            bool tooLarge = false;
            // In that example 101 bytes would make 1001, so 100 are written and the job ends as
            // too large. When the limit was already reached, n becomes 0 and nothing is written.
            if (job.bodyLimit && done + n > job.bodyLimit)
            {
                n = DWORD(job.bodyLimit - done);
                tooLarge = true;
            }
            if (n && !WriteAll(hFile, data, n))
            {
                code = JVHTTP_END_FILE;
                break;
            }
            if (job.digests)
                digests.Add(data, n);
            done += n;
            if (tooLarge)
            {
                Log(L"Download", L"%s: the body goes on past the %s bytes allowed", url.c_str(),
                    std::to_wstring(job.bodyLimit).c_str());
                code = JVHTTP_END_TOO_LARGE;
                break;
            }
            EnterCriticalSection(&m_cs);
            // The count stops at the largest 32-bit value; a body of 5 GB shows 0xFFFFFFFF.
            m_received = done > 0xFFFFFFFFull ? 0xFFFFFFFF : DWORD(done);
            LeaveCriticalSection(&m_cs);
            if (!Notify(JVHTTP_EVENT_PROGRESS, 4, DWORD(done), total))
            {
                code = JVHTTP_END_CANCELLED;
                break;
            }
            // A server that keeps sending slowly may never let a wait run out, so the deadline is
            // also checked after each piece.
            if (deadline && GetTickCount64() >= deadline)
            {
                Log(L"Download", L"%s: %s bytes when the time allowed was up", url.c_str(),
                    std::to_wstring(done).c_str());
                code = JVHTTP_END_TOO_SLOW;
                break;
            }
        }
    }
    if (job.digests)
    {
        BYTE md5[16], sha256[32];
        digests.Finish(md5, sha256);
        EnterCriticalSection(&m_cs);
        memcpy(m_md5, md5, sizeof(md5));
        memcpy(m_sha256, sha256, sizeof(sha256));
        m_digestsKnown = true;
        LeaveCriticalSection(&m_cs);
    }
    // A failed close can mean that data did not reach the file, so it spoils a success, but it
    // does not hide an earlier reason.
    if (!CloseHandle(hFile) && code == JVHTTP_END_OK)
        code = JVHTTP_END_FILE;
    if (code == JVHTTP_END_OK)
    {
        // The end of the stream alone does not prove a whole body: 900 bytes of an announced 1000
        // count as broken. Without a length this cannot be checked, and the caller is told so by a
        // code of its own.
        if (length >= 0 && done != (unsigned long long)length)
            code = JVHTTP_END_BROKEN;
        else if (length < 0)
            code = JVHTTP_END_OK_UNSIZED;
    }
    return code;
}
