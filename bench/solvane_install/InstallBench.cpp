// The update client's package path for a large package: download over HTTP, MD5 and signature check,
// unzip, through the real strategy (the forced class without prompts downloads, verifies and unpacks
// in one run and installs in a later one); or, with "download", only the download of the package to a
// file through Lorrel, as the strategy starts it. bench/solvane_install/run_bench.sh makes the package,
// serves it and times curl (+ sha256sum + unzip) on the same file in the same run.
//   solvane_install_bench.exe <work folder> [download | startup]
// Reads bench.ini there; prints one "run_ms=<wall>" line per run. "startup" does nothing more: the
// script subtracts its CPU time (Wine's start) from the others'.
#include "AUForceNP.h"
#include "EngineSettings.h"
#include "UpdateDataCenter.h"
#include "UpdateStrategies.h"

#include "lorrel/JvHttpDownload.h"
#include "mirrane/JvFileSystem.h"

#include "BenchTiming.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// Also the name of the package's folder under AUTemp, where main looks for the unpacked file.
const wchar_t kPackageGuid[] = L"{CCCCCCCC-0000-0000-0000-000000000001}";
const wchar_t kMainModuleGuid[] = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
// One above the 205 that main sets as the installed main module's version, so the package counts
// as newer.
const DWORD kPackageVersion = 206;
const BYTE kForcedNoPrompt = 5;
// Ten minutes, applied to each run separately.
const DWORD kRunLimitMs = 600000;

// Records how the strategy ended. Pump's condition polls exited, and result stays -1 until the
// strategy reports a code.
class COwner : public IUpdateStrategyExit
{
public:
    void OnStrategyExit(int code, int) override
    {
        exited = true;
        result = code;
    }
    bool exited = false;
    int result = -1;
};

// A missing key gives an empty string, which main tests for. Values longer than 8191 characters
// are cut by the buffer.
std::wstring Value(const std::wstring& ini, const wchar_t* name)
{
    std::vector<wchar_t> buffer(8192);
    GetPrivateProfileStringW(L"Package", name, L"", buffer.data(), DWORD(buffer.size()), ini.c_str());
    return buffer.data();
}

// Two hex digits make one byte, so "0a1b" at the start gives 0x0A, 0x1B. A length other than 32 is
// refused before out is touched.
bool ParseDigest(const std::wstring& hex, BYTE out[16])
{
    if (hex.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i)
        out[i] = BYTE(wcstoul(hex.substr(size_t(i) * 2, 2).c_str(), nullptr, 16));
    return true;
}

// Returns -1 while the file doesn't exist, which lets main poll for a file that is still to be
// unpacked.
LONGLONG FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// folder has to end with a backslash, because the search pattern and the child names are appended
// directly.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring name = data.cFileName;
            // Following these two entries would send the recursion back into the same folder or up
            // into its parent.
            if (name == L"." || name == L"..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name + L"\\");
            else
                DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(find, &data));
        // An open search handle keeps the directory in use, so it is closed before
        // RemoveDirectoryW, which also needs the folder to be empty by then.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

class CDownloadSink : public CJvHttpDownloadSink
{
public:
    // A manual-reset event that starts unsignalled; once the download has ended it stays set.
    CDownloadSink() : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CDownloadSink() override { CloseHandle(done); }
    void OnDownloadComplete(CJvHttpDownload* download, int code) override
    {
        // result and moved are stored before the event is set, because main reads them as soon as
        // its wait returns. main pumps no messages during that wait, so this call can't depend on
        // its message loop.
        result = code;
        moved = download->MoveDownloadFile(target.c_str(), TRUE);
        SetEvent(done);
    }
    HANDLE done;
    int result = -1;
    BOOL moved = FALSE;
    std::wstring target;
};

// Pumps this thread's messages until done() holds or the limit passes.
template <class F>
bool Pump(F done, DWORD ms)
{
    // The unsigned difference from start stays right even when GetTickCount wraps to zero.
    const DWORD start = GetTickCount();
    while (!done())
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The condition gets one last look at the limit, so work that finished during the final
        // round still counts.
        if (GetTickCount() - start > ms)
            return done();
        // Waits for a message but at most 1 ms. A file reaching its full size sends no message, so
        // done() has to be polled.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: solvane_install_bench <work folder>\n");
        return 2;
    }
    std::wstring work = argv[1];
    // The paths below are made by plain concatenation and need the closing backslash.
    if (work.back() != L'\\')
        work += L'\\';
    const std::wstring ini = work + L"bench.ini";
    const std::wstring url = Value(ini, L"Url");
    const LONGLONG size = _wtoi64(Value(ini, L"Size").c_str());
    const LONGLONG unpacked = _wtoi64(Value(ini, L"Unpacked").c_str());
    const int runs = _wtoi(Value(ini, L"Runs").c_str());
    BYTE digest[16];
    if (url.empty() || size <= 0 || runs <= 0 || !ParseDigest(Value(ini, L"Md5"), digest))
    {
        fprintf(stderr, "bench.ini is incomplete\n");
        return 2;
    }

    const std::wstring root = work + L"AUTemp\\", report = work + L"DR\\";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(report.c_str(), nullptr);
    FS::AddFileSystem(FILESYSTEM_NATIVE, root.c_str(), L"RootUpdate:", 0, 0, 1);
    FS::AddFileSystem(FILESYSTEM_NATIVE, report.c_str(), L"RootUpdateDr:", 0, 0, 1);
    const std::wstring settings = work + L"Solvane.ini";
    // The key is written before the engine is pointed at this settings file.
    WritePrivateProfileStringW(L"Update", L"TrustedKey", Value(ini, L"Key").c_str(), settings.c_str());
    CEngineSettings::SetSettingsFile(CString(settings.c_str()));

    // Leaves only after the folders, file systems and settings are set up, so the CPU time
    // subtracted for "startup" covers that work too.
    if (argc > 2 && wcscmp(argv[2], L"startup") == 0)
        return 0;
    const std::wstring folder = root + kPackageGuid + L"\\";
    if (argc > 2 && wcscmp(argv[2], L"download") == 0)
    {
        // The package to a file, with the strategy's event mask (progress notifications included).
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int run = 0; run < runs; ++run)
        {
            // Declared before download, so it is destroyed after it and the callback's target
            // outlives the downloader.
            CDownloadSink sink;
            sink.target = folder + L"setup.zip";
            // Without this, a file left by an earlier run could satisfy the size check.
            DeleteFileW(sink.target.c_str());
            CJvHttpDownload download(&sink);
            download.SetEventMask(CUpdateStrategyBase::kHttpEventMask);
            const double start = BenchNow();
            // The order matters: the sink's fields are read only after the wait has succeeded, and
            // the size only after the file was moved to its target.
            if (!download.Download(url.c_str(), nullptr, nullptr, 0) ||
                WaitForSingleObject(sink.done, kRunLimitMs) != WAIT_OBJECT_0 || sink.result != JVHTTP_END_OK ||
                !sink.moved || FileSize(sink.target) != size)
            {
                fprintf(stderr, "download run %d failed: end code %d\n", run, sink.result);
                return 1;
            }
            printf("run_ms=%.1f\n", (BenchNow() - start) * 1000.0);
            // Flushed for each run, so times already measured reach the reader even if a later run
            // fails.
            fflush(stdout);
        }
        RemoveTree(folder);
        return 0;
    }
    for (int run = 0; run < runs; ++run)
    {
        // Starts each run from nothing. A setup.exe left by the run before would already meet the
        // size test and end the wait too early.
        RemoveTree(folder);
        // data and owner are both handed to the strategy by address, so they are declared ahead of
        // it and outlive its delete.
        CUpdateDataCenter data;
        data.SetMainModuleVersion(205, 3, 1200);
        data.SetVersionUpdate(TRUE);
        tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
        pkg->strPACKAGE_GUID = kPackageGuid;
        pkg->strPACKAGE_NAME = L"client 2.6";
        pkg->dwPACKAGE_VERSION = kPackageVersion;
        pkg->cPACKAGE_TYPE = 0;
        pkg->dwPACKAGE_FILESIZE = DWORD(size);
        pkg->strPACKAGE_FILENAME = L"setup";
        // The digest parsed from bench.ini, 16 raw bytes rather than hex text.
        memcpy(pkg->bufPACKAGE_FILEHASH, digest, 16);
        pkg->strPACKAGE_MODULETYPEGUID = kMainModuleGuid;
        pkg->cPACKAGE_UPDATESTRATEGY = kForcedNoPrompt;
        pkg->cPACKAGE_MECHANISM = CUpdateStrategyBase::kMechanismHttp;
        pkg->strPACKAGE_URL = url.c_str();
        pkg->strPACKAGE_SIGNATURE = Value(ini, L"Signature").c_str();
        // The package is handed over here and isn't deleted in this function.
        data.AddPkgInfo(pkg);

        COwner owner;
        CUpdateStrategyBase* strategy = CreateUpdateStrategy(UPDATESTRATEGY_AU_FORCE_NP, &owner, &data);
        if (!strategy)
            return 1;
        const std::wstring unpackedFile = folder + L"setup.exe";
        const double start = BenchNow();
        strategy->Start();
        // The run ends with the download stage; the unpacking it started ends with the unpacked file.
        const bool done = Pump([&] { return owner.exited && FileSize(unpackedFile) == unpacked; }, kRunLimitMs);
        // Read before the delete, so tearing down the strategy isn't part of the time.
        const double ms = (BenchNow() - start) * 1000.0;
        delete strategy;
        // Two separate failures: the limit passed, or the strategy ended with a code other than
        // complete.
        if (!done || owner.result != STRATEGYEXIT_COMPLETE)
        {
            fprintf(stderr, "run %d failed: exit %d, unpacked %lld of %lld bytes\n", run, owner.result,
                    FileSize(unpackedFile), unpacked);
            return 1;
        }
        printf("run_ms=%.1f\n", ms);
        fflush(stdout);
    }
    RemoveTree(folder);
    CEngineSettings::SetSettingsFile(CString());
    FS::RemoveFileSystem(L"RootUpdate:");
    FS::RemoveFileSystem(L"RootUpdateDr:");
    return 0;
}
