/*
 * Unpacks in stages: Unzip opens the archive and bounds its declared total, then UnzipToFolder or
 * UnzipToFile checks the entry names before ExtractOne writes a file under a temporary name beside
 * its final place. Commit renames old files aside and new ones in, RestoreOld undoes a partial
 * swap, and Rollback deletes temporary files and created folders. The stages share m_pending, with
 * one record per file written, and m_createdDirs, with parents before children. Rollback knows
 * only what these two lists hold.
 */
#include "ZipExtractor.h"

#include "ZipEntryName.h"
#include "ZipReader.h"
#include "zip/NqZip.h"

#include <windows.h>

#include <set>

namespace
{

// Longest full path an entry may have. Paths past the classic limit are handled in their "\\?\"
// form, which allows 32767 characters; the rest leaves room for the prefix and a temporary name.
const size_t kMaxFullPath = 32000;
// From this length on a path goes to the file functions in its "\\?\" form.
const size_t kLongPathFrom = MAX_PATH - 1;
const wchar_t kTempPrefix[] = L"nqz";
const wchar_t kTempExtension[] = L".tmp";
const wchar_t kBackupExtension[] = L".old";
// Attempts at a free temporary name before the write is given up.
const int kTempNameAttempts = 100;

// The form of a full path that the file functions accept at any length.
std::wstring ApiPath(const std::wstring& full)
{
    // The prefixed form skips normalization in Windows, so a long path must already be absolute
    // and use backslashes. A network path gets the UNC form: \\srv\share\a becomes
    // \\?\UNC\srv\share\a.
    if (full.size() < kLongPathFrom || full.compare(0, 4, L"\\\\?\\") == 0)
        return full;
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring FullPath(const std::wstring& p)
{
    DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return std::wstring();
    std::wstring out(n, L'\0');
    // The first call counts the terminating null, this one does not. A result of n or more means
    // the path grew in between, for example because the current directory changed.
    DWORD m = GetFullPathNameW(p.c_str(), n, &out[0], nullptr);
    if (m == 0 || m >= n)
        return std::wstring();
    out.resize(m);
    return out;
}

DWORD Attributes(const std::wstring& p)
{
    return GetFileAttributesW(ApiPath(p).c_str());
}

bool IsFolder(const std::wstring& p)
{
    DWORD a = Attributes(p);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Move(const std::wstring& from, const std::wstring& to)
{
    // Without flags the move neither replaces an existing target nor copies to another volume, so
    // it is a rename or a failure.
    return MoveFileExW(ApiPath(from).c_str(), ApiPath(to).c_str(), 0) != FALSE;
}

// Deletes a file, read-only or not.
bool Delete(const std::wstring& p)
{
    const std::wstring api = ApiPath(p);
    DWORD a = GetFileAttributesW(api.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(api.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(api.c_str()) != FALSE;
}

std::wstring Lower(std::wstring s)
{
    if (!s.empty())
        CharLowerBuffW(&s[0], DWORD(s.size()));
    return s;
}

std::wstring ParentOf(const std::wstring& p)
{
    size_t k = p.find_last_of(L"\\/");
    return k == std::wstring::npos ? std::wstring() : p.substr(0, k);
}

// A name beside the final file that nothing uses yet, so that moves between them are renames.
std::wstring NameBeside(const std::wstring& final, const wchar_t* extension, unsigned attempt)
{
    static volatile LONG s_counter = 0;
    wchar_t unique[32];
    // This is only a candidate; the callers retry when it is taken. Process id 0x1A2C, counter 5
    // and attempt 0 give nqz1a2c5.tmp.
    swprintf(unique, sizeof(unique) / sizeof(unique[0]), L"%lx%x", GetCurrentProcessId() & 0xFFFFul,
             unsigned(InterlockedIncrement(&s_counter)) + attempt);
    return ParentOf(final) + L"\\" + kTempPrefix + unique + extension;
}

// Creates a new, empty temporary file beside the final file and opens it for writing.
HANDLE CreateTempBeside(const std::wstring& final, std::wstring* temp)
{
    if (ParentOf(final).empty())
        return INVALID_HANDLE_VALUE;
    for (int i = 0; i < kTempNameAttempts; ++i)
    {
        std::wstring name = NameBeside(final, kTempExtension, unsigned(i));
        // CREATE_NEW tests and creates in one step, so a name taken by someone else gives an
        // error, not a shared file. Only that error leads to another attempt.
        HANDLE h = CreateFileW(ApiPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            *temp = name;
            return h;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

CZipExtractor::CZipExtractor() : m_reader(new CZipReader) {}

CZipExtractor::~CZipExtractor()
{
    // Does nothing after a normal return from Unzip, which leaves both lists empty. It matters
    // when an exception such as bad_alloc cuts the unpacking short.
    Rollback();
    delete m_reader;
}

int CZipExtractor::Unzip(const std::wstring& archive, const std::wstring& target, unsigned long long maxBytes)
{
    if (archive.empty() || target.empty())
        return NQZIP_E_ARGUMENT;
    int r = m_reader->Open(archive.c_str());
    if (r != NQZIP_E_NONE)
        return r;
    r = CheckDeclaredTotal(maxBytes);
    if (r != NQZIP_E_NONE)
    {
        m_reader->Close();
        return r;
    }
    // A target that does not exist yet is a folder only with a trailing separator: "out\" is
    // unpacked into, while "out" becomes a single file unless a folder of that name exists.
    bool folder = target.back() == L'\\' || target.back() == L'/' || IsFolder(target);
    r = folder ? UnzipToFolder(target) : UnzipToFile(target);
    // Closed before Commit because the handle does not share deletion: were the archive itself the
    // file to replace, it could not be moved aside while open.
    m_reader->Close();
    if (r == NQZIP_E_NONE)
        r = Commit();
    if (r != NQZIP_E_NONE)
        Rollback();
    m_pending.clear();
    // Without this the destructor's Rollback would remove the empty folders that a successful run
    // created.
    m_createdDirs.clear();
    return r;
}

int CZipExtractor::CheckDeclaredTotal(unsigned long long maxBytes) const
{
    if (maxBytes == 0)
        return NQZIP_E_NONE;
    unsigned long long total = 0;
    for (const ZipEntryInfo& e : m_reader->Entries())
    {
        // The bound is inclusive: with maxBytes 100, files declaring 60 and 40 bytes pass, 60 and
        // 41 do not. Sizes come from 32-bit fields and the entry count from a 16-bit one, so the
        // sum cannot overflow.
        total += e.size;
        if (total > maxBytes)
            return NQZIP_E_EXPANDS_TOO_FAR;
    }
    return NQZIP_E_NONE;
}

int CZipExtractor::EnsureFolder(const std::wstring& path)
{
    if (path.empty() || IsFolder(path))
        return NQZIP_E_NONE;
    std::wstring parent = ParentOf(path);
    if (!parent.empty() && parent != path && !(parent.size() == 2 && parent[1] == L':'))
    {
        int r = EnsureFolder(parent);
        if (r != NQZIP_E_NONE)
            return r;
    }
    if (!CreateDirectoryW(ApiPath(path).c_str(), nullptr))
    {
        // Another process may have made the folder in the meantime. It is usable but stays out of
        // m_createdDirs, so a roll-back leaves it alone.
        if (IsFolder(path))
            return NQZIP_E_NONE;
        return NQZIP_E_WRITE;
    }
    m_createdDirs.push_back(path);
    return NQZIP_E_NONE;
}

int CZipExtractor::UnzipToFolder(const std::wstring& folderIn)
{
    std::wstring root = FullPath(folderIn);
    if (root.empty())
        return NQZIP_E_ARGUMENT;
    while (root.size() > 3 && (root.back() == L'\\' || root.back() == L'/'))
        root.pop_back();
    // The prefix ends in a backslash so that the comparison below cannot take "C:\out2\a" for a
    // path under "C:\out".
    std::wstring rootPrefix = Lower(root);
    if (rootPrefix.back() != L'\\')
        rootPrefix += L'\\';

    // Check every name before anything is written.
    const auto& entries = m_reader->Entries();
    std::vector<std::wstring> finals(entries.size());
    std::vector<bool> dirs(entries.size());
    std::set<std::wstring> fileSet, dirSet; // lower-case full paths; dirSet holds every ancestor too
    unsigned long long total = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        std::wstring rel;
        bool isDir = false;
        int r = CZipEntryName::Check(entries[i].name, &rel, &isDir);
        if (r != NQZIP_E_NONE)
            return r;
        if (isDir && entries[i].size != 0)
            return NQZIP_E_FORMAT;
        std::wstring full = FullPath(root + L"\\" + rel);
        if (full.size() > kMaxFullPath)
            return NQZIP_E_NAME_TOO_LONG;
        std::wstring key = Lower(full);
        if (full.empty() || key.compare(0, rootPrefix.size(), rootPrefix) != 0)
            return NQZIP_E_UNSAFE_NAME;
        if (!isDir && !fileSet.insert(key).second)
            return NQZIP_E_DUPLICATE;
        if (isDir)
            dirSet.insert(key);
        for (std::wstring a = ParentOf(key); a.size() >= rootPrefix.size(); a = ParentOf(a))
            dirSet.insert(a);
        finals[i] = full;
        dirs[i] = isDir;
        total += entries[i].size;
    }
    // A file may not also be a folder of another entry ("a" and "a/b", or "a" and "a/").
    for (const auto& f : fileSet)
        if (dirSet.count(f))
            return NQZIP_E_DUPLICATE;
    int r = EnsureFolder(root);
    if (r != NQZIP_E_NONE)
        return r;
    ULARGE_INTEGER freeBytes;
    if (GetDiskFreeSpaceExW(root.c_str(), &freeBytes, nullptr, nullptr) && freeBytes.QuadPart < total)
        return NQZIP_E_WRITE;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Parents are made here because an archive need not list them as entries of their own.
        r = dirs[i] ? EnsureFolder(finals[i]) : EnsureFolder(ParentOf(finals[i]));
        if (r != NQZIP_E_NONE)
            return r;
        if (!dirs[i])
        {
            r = ExtractOne(i, finals[i]);
            if (r != NQZIP_E_NONE)
                return r;
        }
    }
    return NQZIP_E_NONE;
}

int CZipExtractor::UnzipToFile(const std::wstring& fileIn)
{
    std::wstring file = FullPath(fileIn);
    if (file.empty())
        return NQZIP_E_ARGUMENT;
    const auto& entries = m_reader->Entries();
    size_t fileIndex = size_t(-1);
    size_t files = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        std::wstring rel;
        bool isDir = false;
        int r = CZipEntryName::Check(entries[i].name, &rel, &isDir);
        if (r != NQZIP_E_NONE)
            return r; // a hostile archive is refused whatever the target
        // Folder entries are not counted, so "docs/" and "docs/a.txt" make one file. Its archive
        // name is checked but not used for the output path.
        if (!isDir)
        {
            ++files;
            fileIndex = i;
        }
    }
    if (files != 1)
        return NQZIP_E_NOT_SINGLE_FILE;
    if (!IsFolder(ParentOf(file)))
        return NQZIP_E_WRITE;
    return ExtractOne(fileIndex, file);
}

int CZipExtractor::ExtractOne(size_t index, const std::wstring& finalPath)
{
    std::wstring temp;
    HANDLE h = CreateTempBeside(finalPath, &temp);
    if (h == INVALID_HANDLE_VALUE)
        return NQZIP_E_WRITE;
    // Recorded before any data is written, so that Rollback also deletes the temporary file of a
    // failed extraction.
    m_pending.push_back({temp, finalPath, std::wstring(), false});
    const ZipEntryInfo& e = m_reader->Entries()[index];
    int r = m_reader->Extract(e, h);
    if (r == NQZIP_E_NONE)
    {
        // ZIP times are local time, hence the conversion to UTC. A date that cannot be converted
        // is no error and is simply not applied.
        FILETIME local, utc;
        if (DosDateTimeToFileTime(e.dosDate, e.dosTime, &local) && LocalFileTimeToFileTime(&local, &utc))
            SetFileTime(h, nullptr, nullptr, &utc);
    }
    // The handle was opened without sharing, so it must be closed before Commit can rename the
    // file.
    if (!CloseHandle(h) && r == NQZIP_E_NONE)
        r = NQZIP_E_WRITE;
    return r;
}

int CZipExtractor::Commit()
{
    // First every old file moves aside, then every new file moves in: a failure at any step puts the
    // old files back, so the target holds either the whole archive or what it held before.
    for (Pending& p : m_pending)
    {
        const DWORD attrs = Attributes(p.final);
        if (attrs == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attrs & FILE_ATTRIBUTE_DIRECTORY)
        {
            RestoreOld();
            return NQZIP_E_WRITE;
        }
        bool moved = false;
        for (int i = 0; i < kTempNameAttempts && !moved; ++i)
        {
            std::wstring backup = NameBeside(p.final, kBackupExtension, unsigned(i));
            if (Move(p.final, backup))
            {
                // Set only after the move succeeded, since RestoreOld takes a non-empty backup as
                // a file to put back.
                p.backup = backup;
                moved = true;
            }
            else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            {
                break;
            }
        }
        if (!moved)
        {
            RestoreOld();
            return NQZIP_E_WRITE;
        }
    }
    for (Pending& p : m_pending)
    {
        if (!Move(p.temp, p.final))
        {
            RestoreOld();
            return NQZIP_E_WRITE;
        }
        p.placed = true;
    }
    // All new files are in place now, so a backup that cannot be deleted is no failure; Windows is
    // asked to remove it at the next restart.
    for (const Pending& p : m_pending)
        if (!p.backup.empty() && !Delete(p.backup))
            MoveFileExW(ApiPath(p.backup).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    m_pending.clear();
    return NQZIP_E_NONE;
}

// If old a was moved aside, new a placed and the move of b then failed, new a first returns to its
// temporary name and only then does its backup go back, because Move does not overwrite.
void CZipExtractor::RestoreOld()
{
    for (Pending& p : m_pending)
    {
        if (p.placed)
        {
            // The new file goes back to its temporary name; the roll-back deletes it.
            if (Move(p.final, p.temp))
                p.placed = false;
        }
        if (!p.placed && !p.backup.empty() && Move(p.backup, p.final))
            p.backup.clear();
    }
}

void CZipExtractor::Rollback()
{
    for (const Pending& p : m_pending)
        Delete(p.temp);
    m_pending.clear();
    // Children go before their parents, because RemoveDirectoryW takes only empty folders. A
    // folder that received something from elsewhere therefore stays.
    for (auto it = m_createdDirs.rbegin(); it != m_createdDirs.rend(); ++it)
        RemoveDirectoryW(ApiPath(*it).c_str());
    m_createdDirs.clear();
}
