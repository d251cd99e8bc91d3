#include "ZipExtractor.h"

#include "ZipEntryName.h"
#include "ZipReader.h"
#include "zip/NqZip.h"

#include <windows.h>

#include <set>

namespace
{

std::wstring FullPath(const std::wstring& p)
{
    DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return std::wstring();
    std::wstring out(n, L'\0');
    DWORD m = GetFullPathNameW(p.c_str(), n, &out[0], nullptr);
    if (m == 0 || m >= n)
        return std::wstring();
    out.resize(m);
    return out;
}

bool IsFolder(const std::wstring& p)
{
    DWORD a = GetFileAttributesW(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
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

// A temporary name in the same folder as the final file, so that the move is a rename.
std::wstring TempBeside(const std::wstring& final)
{
    std::wstring dir = ParentOf(final);
    wchar_t buf[MAX_PATH + 1];
    if (dir.empty() || GetTempFileNameW(dir.c_str(), L"nqz", 0, buf) == 0)
        return std::wstring();
    return buf;
}

} // namespace

CZipExtractor::CZipExtractor() : m_reader(new CZipReader) {}

CZipExtractor::~CZipExtractor()
{
    Rollback();
    delete m_reader;
}

int CZipExtractor::Unzip(const std::wstring& archive, const std::wstring& target)
{
    if (archive.empty() || target.empty())
        return NQZIP_E_ARGUMENT;
    int r = m_reader->Open(archive.c_str());
    if (r != NQZIP_E_NONE)
        return r;
    bool folder = target.back() == L'\\' || target.back() == L'/' || IsFolder(target);
    r = folder ? UnzipToFolder(target) : UnzipToFile(target);
    m_reader->Close();
    if (r == NQZIP_E_NONE)
        r = Commit();
    if (r != NQZIP_E_NONE)
        Rollback();
    m_pending.clear();
    m_createdDirs.clear();
    return r;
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
    if (!CreateDirectoryW(path.c_str(), nullptr))
    {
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
    std::wstring temp = TempBeside(finalPath);
    if (temp.empty())
        return NQZIP_E_WRITE;
    m_pending.push_back({temp, finalPath});
    HANDLE h =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return NQZIP_E_WRITE;
    const ZipEntryInfo& e = m_reader->Entries()[index];
    int r = m_reader->Extract(e, h);
    if (r == NQZIP_E_NONE)
    {
        FILETIME local, utc;
        if (DosDateTimeToFileTime(e.dosDate, e.dosTime, &local) && LocalFileTimeToFileTime(&local, &utc))
            SetFileTime(h, nullptr, nullptr, &utc);
    }
    if (!CloseHandle(h) && r == NQZIP_E_NONE)
        r = NQZIP_E_WRITE;
    return r;
}

int CZipExtractor::Commit()
{
    for (size_t i = 0; i < m_pending.size(); ++i)
    {
        const Pending& p = m_pending[i];
        DWORD attrs = GetFileAttributesW(p.final.c_str());
        if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(p.final.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
        if (!MoveFileExW(p.temp.c_str(), p.final.c_str(), MOVEFILE_REPLACE_EXISTING))
        {
            // Files already moved stay; the rest are removed by the roll-back.
            m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(i));
            return NQZIP_E_WRITE;
        }
    }
    m_pending.clear();
    return NQZIP_E_NONE;
}

void CZipExtractor::Rollback()
{
    for (const Pending& p : m_pending)
        DeleteFileW(p.temp.c_str());
    m_pending.clear();
    for (auto it = m_createdDirs.rbegin(); it != m_createdDirs.rend(); ++it)
        RemoveDirectoryW(it->c_str());
    m_createdDirs.clear();
}
