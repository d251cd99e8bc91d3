/*
 * Turns log records into tab-separated UTF-8 lines and appends them to a file named after the
 * running program. Write filters by level and formats without the lock, then takes m_lock to open
 * the file if necessary and write the line in one call. The file name is built at the first open
 * and kept. SetDirectory and Close only drop the handle, so the next Write that passes the filter
 * opens the file again under the same name.
 */
#include "CJvLogWriter.h"

#include <climits>

#include "jv/JvString.h"
#include "mirrane/JvFileSystem.h"

namespace {

// Line breaks become visible two-character sequences so that a record stays on one line. Tabs
// separate the columns, so they are escaped except in the last field. Null adds nothing and leaves
// the column empty.
void AppendEscaped(std::wstring& line, LPCWSTR text, bool escapeTab)
{
    if (!text) return;
    for (LPCWSTR p = text; *p; ++p) {
        if (*p == L'\r') line += L"\\r";
        else if (*p == L'\n') line += L"\\n";
        else if (*p == L'\t' && escapeTab) line += L"\\t";
        else line += *p;
    }
}

void AppendNumber(std::wstring& line, long long value)
{
    wchar_t buf[32];
    bool negative = value < 0;
    // Adding 1 before negating avoids overflow for the smallest value, whose positive counterpart
    // does not fit in a long long. For -5: -(-5 + 1) is 4, and plus 1 gives 5.
    unsigned long long v = negative ? (unsigned long long)(-(value + 1)) + 1 : (unsigned long long)value;
    int i = 31;
    buf[i] = 0;
    // Digits are stored from the end of the buffer backwards, lowest first. The test comes after
    // the body so that 0 still yields one digit.
    do {
        buf[--i] = (wchar_t)(L'0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) buf[--i] = L'-';
    line += buf + i;
}

// Local time of a time in seconds since 1970 UTC; the current local time for 0 or less.
SYSTEMTIME LocalTimeOf(__int64 seconds)
{
    SYSTEMTIME local;
    if (seconds > 0) {
        // FILETIME counts 100-nanosecond steps from 1601, so seconds are multiplied by 10,000,000
        // and moved by the distance between 1601 and 1970.
        ULONGLONG ticks = (ULONGLONG)seconds * 10000000ULL + 116444736000000000ULL;
        FILETIME ft;
        ft.dwLowDateTime = (DWORD)ticks;
        ft.dwHighDateTime = (DWORD)(ticks >> 32);
        SYSTEMTIME utc;
        // If either conversion fails, the current local time is used instead.
        if (FileTimeToSystemTime(&ft, &utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return local;
    }
    GetLocalTime(&local);
    return local;
}

} // namespace

CJvLogWriter& CJvLogWriter::Instance()
{
    static CJvLogWriter writer;
    return writer;
}

// INT_MAX lets every level through until SetMaxLevel is called.
CJvLogWriter::CJvLogWriter() : m_file(INVALID_HANDLE_VALUE), m_maxLevel(INT_MAX), m_session(0)
{
    m_folder = DefaultDirectory();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Process id, clock and performance counter are mixed so that separate runs are likely to get
    // different sessions, and so different file names.
    DWORD mix = GetCurrentProcessId() * 2654435761u;
    mix ^= now.dwLowDateTime;
    mix ^= (DWORD)counter.QuadPart * 40503u;
    mix ^= (DWORD)(counter.QuadPart >> 32);
    // Zero is replaced by 1, so a session is never 0.
    m_session = mix ? mix : 1;
}

CJvLogWriter::~CJvLogWriter() { Close(); }

std::wstring CJvLogWriter::DefaultDirectory()
{
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring folder = (n && n < MAX_PATH) ? std::wstring(temp, n) : std::wstring(L".\\");
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"JvLog\\";
}

// Each backslash ends a prefix to create, so the last folder is made only if the path ends in one:
// "C:\a\b\" creates "C:\a" and then "C:\a\b".
bool CJvLogWriter::CreateFolders(const std::wstring& folder)
{
    // Creates each missing folder from the top down; stops at the first one that cannot be made.
    for (size_t i = 0; i < folder.size(); ++i) {
        if (folder[i] != L'\\' || i < 3) continue;
        std::wstring part = folder.substr(0, i);
        if (part.size() == 2 && part[1] == L':') continue;
        DWORD attr = GetFileAttributesW(part.c_str());
        if (attr != INVALID_FILE_ATTRIBUTES) continue;
        // Another process may create the folder between the check and this call, which counts as
        // success.
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

// Null or empty goes back to the default folder. A failed resolution leaves the current folder and
// file untouched. The new folder is created only when the file is next opened.
HRESULT CJvLogWriter::SetDirectory(LPCWSTR folder)
{
    std::wstring real;
    if (folder && *folder) {
        CJvStringW resolved;
        HRESULT hr = FS::ResolvePath(folder, resolved);
        if (FAILED(hr)) return hr;
        real.assign(resolved.GetString(), resolved.GetLength());
        if (real.empty()) return E_INVALIDARG;
        if (real.back() != L'\\') real += L'\\';
    } else {
        real = DefaultDirectory();
    }
    CJvLock::Holder hold(m_lock);
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    m_path.clear();
    m_folder = real;
    return S_OK;
}

std::wstring CJvLogWriter::Directory()
{
    CJvLock::Holder hold(m_lock);
    return m_folder;
}

std::wstring CJvLogWriter::FilePath()
{
    CJvLock::Holder hold(m_lock);
    return m_path;
}

// The level is exchanged atomically and not under m_lock, so Write can test it before locking.
void CJvLogWriter::SetMaxLevel(int level) { InterlockedExchange(&m_maxLevel, level); }

int CJvLogWriter::MaxLevel() { return (int)m_maxLevel; }

void CJvLogWriter::Close()
{
    CJvLock::Holder hold(m_lock);
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    m_path.clear();
}

// The caller must hold m_lock. Does nothing when the file is already open.
bool CJvLogWriter::OpenFile()
{
    if (m_file != INVALID_HANDLE_VALUE) return true;
    if (m_fileName.empty()) {
        wchar_t module[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
        std::wstring program = (n && n < MAX_PATH) ? std::wstring(module, n) : std::wstring(L"process");
        size_t slash = program.find_last_of(L"\\/");
        if (slash != std::wstring::npos) program = program.substr(slash + 1);
        size_t dot = program.find_last_of(L'.');
        // "App.exe" becomes "App"; a name whose only dot is its first character is kept whole.
        if (dot != std::wstring::npos && dot > 0) program = program.substr(0, dot);
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t tail[64];
        wsprintfW(tail, L"_%04u%02u%02u-%02u%02u%02u_%08X.log", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond, m_session);
        m_fileName = program + tail;
    }
    // The result is not needed: if the folder is missing, opening the file below fails.
    CreateFolders(m_folder);
    std::wstring path = m_folder + m_fileName;
    // Append access without general write access puts each write at the current end of the file,
    // even when another handle has extended it. The sharing flags let others read, rename or
    // delete the log while it is open.
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_file = h;
    m_path = path;
    return true;
}

std::wstring CJvLogWriter::FormatLine(const tagLogObj* pLog, LPCWSTR category, const std::wstring& text)
{
    // A null record acts as one full of zeros, which gives the current time, the calling thread,
    // level 0 and empty source columns.
    tagLogObj empty = {};
    const tagLogObj& rec = pLog ? *pLog : empty;
    SYSTEMTIME t = LocalTimeOf(rec.tTime);
    wchar_t stamp[32];
    wsprintfW(stamp, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);

    std::wstring line;
    line.reserve(64 + text.size());
    line += stamp;
    line += L'\t';
    AppendNumber(line, rec.dwThreadId ? rec.dwThreadId : GetCurrentThreadId());
    line += L'\t';
    AppendNumber(line, rec.nLevel);
    line += L'\t';
    AppendEscaped(line, category, true);
    line += L'\t';
    AppendEscaped(line, rec.pszFile, true);
    line += L'\t';
    AppendEscaped(line, rec.pszFunc, true);
    line += L'\t';
    AppendNumber(line, rec.nLine);
    line += L'\t';
    AppendEscaped(line, text.c_str(), false);
    return line;
}

// Returns 1 when the whole line was written, and 0 when it was filtered out or failed.
int CJvLogWriter::Write(const tagLogObj* pLog, LPCWSTR category, LPCWSTR format, va_list args)
{
    int level = pLog ? pLog->nLevel : 0;
    // Tested first so that a filtered line costs no formatting. A level equal to the maximum is
    // still written.
    if (level > (int)m_maxLevel) return 0;

    CJvStringW text;
    if (format) text.FormatV(format, args);
    std::wstring line = FormatLine(pLog, category, std::wstring(text.GetString(), text.GetLength()));
    line += L"\r\n";

    // The first call measures and the second converts. The length is passed explicitly, so no
    // terminator is counted or written.
    int cb = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), nullptr, 0, nullptr, nullptr);
    if (cb <= 0) return 0;
    std::string bytes((size_t)cb, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), &bytes[0], cb, nullptr, nullptr);

    CJvLock::Holder hold(m_lock);
    if (!OpenFile()) return 0;
    DWORD written = 0;
    if (!WriteFile(m_file, bytes.data(), (DWORD)bytes.size(), &written, nullptr) || written != bytes.size()) return 0;
    return 1;
}
