// The zip reader (directory, entry names, entry data) and the whole extraction into a folder.
#include <windows.h>

#include <string>

#include "FuzzTarget.h"
#include "CFuzzRunner.h"
#include "TestFiles.h"
#include "ZipEntryName.h"
#include "ZipReader.h"
#include "ZipWriter.h"
#include "zip/NqZip.h"

namespace {

// Two fuzz targets write their input to the same scratch file and open it as an archive. The first
// walks the directory, checks each entry name and inflates file data into the null device; the
// second runs a complete extraction into a folder and looks at what a failure leaves behind. Both
// take their seeds from archives that the zip writer makes out of a small folder tree, and both
// share one word list.
const size_t kZipMaxLen = 64 * 1024;

std::wstring ArchivePath()
{
    return FuzzScratchDir() + L"\\input.zip";
}

// A folder that cannot be listed, such as a missing one, counts as empty. The names . and .. are
// skipped because Windows lists them even in an empty folder.
bool IsEmptyFolder(const std::wstring& path)
{
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        std::wstring n = fd.cFileName;
        if (n != L"." && n != L"..")
            empty = false;
    } while (empty && FindNextFileW(f, &fd));
    FindClose(f);
    return empty;
}

// This relies on the result codes forming one unbroken range; a code added after NQZIP_E_TOO_LARGE
// would fail the checks until the upper bound here is moved.
bool IsKnownCode(int code)
{
    return code >= NQZIP_E_NONE && code <= NQZIP_E_TOO_LARGE;
}

// Directory and names as the extractor reads them; each entry's data inflated into the null device.
int ZipRead(const uint8_t* data, size_t size)
{
    // A failed write says nothing about the reader, so the run ends without a finding.
    if (!FuzzWriteFile(ArchivePath(), data, size))
        return 0;
    CZipReader reader;
    int code = reader.Open(ArchivePath().c_str());
    FUZZ_CHECK(IsKnownCode(code));
    if (code != NQZIP_E_NONE)
        return 0;
    HANDLE sink = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    for (const ZipEntryInfo& entry : reader.Entries()) {
        std::wstring relPath;
        bool isDir = false;
        int nameCode = CZipEntryName::Check(entry.name, &relPath, &isDir);
        FUZZ_CHECK(IsKnownCode(nameCode));
        if (nameCode == NQZIP_E_NONE) {
            // What the check lets through stays below the target.
            FUZZ_CHECK(!relPath.empty() && relPath[0] != L'\\' && relPath.find(L':') == std::wstring::npos);
            // The tests cover the whole name, its start and its middle: .., ..\x and a\..\x fail,
            // while a..b passes.
            FUZZ_CHECK(relPath != L".." && relPath.compare(0, 3, L"..\\") != 0 && relPath.find(L"\\..\\") == std::wstring::npos);
        }
        // Data is inflated even when the name was refused, so a bad name does not keep the
        // inflater from being exercised.
        if (!isDir && sink != INVALID_HANDLE_VALUE)
            FUZZ_CHECK(IsKnownCode(reader.Extract(entry, sink)));
    }
    if (sink != INVALID_HANDLE_VALUE)
        CloseHandle(sink);
    return 0;
}

// The whole extraction: a refused or damaged archive leaves the target folder as it was (empty).
int UnzipAll(const uint8_t* data, size_t size)
{
    if (!FuzzWriteFile(ArchivePath(), data, size))
        return 0;
    const std::wstring target = FuzzScratchDir() + L"\\out";
    CreateDirectoryW(target.c_str(), nullptr);
    int ok = UnzipW(ArchivePath().c_str(), (target + L"\\").c_str());
    if (!ok) {
        // A failed extraction has to leave a specific error code, not just return zero.
        FUZZ_CHECK(IsKnownCode(NqZipGetLastError()) && NqZipGetLastError() != NQZIP_E_NONE);
        FUZZ_CHECK(IsEmptyFolder(target));
    }
    // The folder goes away after success as well; files left from one run would make the
    // empty-folder check fail in a later one.
    fqtest::RemoveTree(target);
    return 0;
}

void ZipSeeds(std::vector<std::string>& seeds)
{
    const std::wstring folder = FuzzScratchDir() + L"\\seed";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\empty").c_str(), nullptr);
    const std::string text = "hello, archive";
    const std::string repeated(3000, 'z');
    FuzzWriteFile(folder + L"\\a.txt", text.data(), text.size());
    FuzzWriteFile(folder + L"\\sub\\b.bin", repeated.data(), repeated.size());
    // The name lies outside ASCII to exercise name encoding. The dot ends the hex escape, which
    // would otherwise take in any hex digit that followed.
    FuzzWriteFile(folder + L"\\sub\\\x6587\x4EF6.txt", text.data(), text.size());
    const std::wstring archive = FuzzScratchDir() + L"\\seed.zip";
    std::string bytes;
    CZipWriter tree;
    if (tree.Zip(folder, archive) == NQZIP_E_NONE && FuzzReadFile(archive, bytes))
        seeds.push_back(bytes);
    // The second archive holds a single file instead of a folder and goes to the same path, so the
    // first one has to be read before this point.
    CZipWriter single;
    if (single.Zip(folder + L"\\a.txt", archive) == NQZIP_E_NONE && FuzzReadFile(archive, bytes))
        seeds.push_back(bytes);
    fqtest::RemoveTree(folder);
    DeleteFileW(archive.c_str());
}

// Besides record marks, the list has path pieces and names that Windows treats specially, such as
// C:, CON and COM1, aimed at the entry name check.
const std::vector<std::string> kZipWords = {
    FuzzWord("PK\x03\x04"), FuzzWord("PK\x01\x02"), FuzzWord("PK\x05\x06"), FuzzWord("PK\x06\x06"), FuzzWord("PK\x07\x08"),
    FuzzWord("\x08\x00"), FuzzWord("\x00\x08"), FuzzWord("\x01\x00"), FuzzWord("\xFF\xFF\xFF\xFF"), "../", "..\\", "/", "\\", ":",
    "C:", "CON", "nul.txt", "COM1", "a/", FuzzWord("\x00")};

FUZZ_TARGET("zip", ZipRead, ZipSeeds, kZipWords, kZipMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("unzip", UnzipAll, ZipSeeds, kZipWords, kZipMaxLen, FUZZ_KNOWN_NONE);

}  // namespace
