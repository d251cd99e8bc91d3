// One whole update run of the update client as a separate program: an install folder with the client
// (a stub that records its command line), its version file, the update client with the scripted
// wizard, its settings naming the local update server and the key the server signs with; one signed
// main-module package on the server. Shared by the whole-run cases and the demo's update run.
#pragma once

#include "../engine/PackageListJson.h"
#include "../engine/TestDigest.h"
#include "../engine/TestFolder.h"
#include "../engine/VersionFileFixture.h"
#include "../engine/ZipFixture.h"
#include "AppTestSupport.h"
#include "ProcessUtil.h"
#include "TestServer.h"

#include <shlobj.h>

#include <string>
#include <vector>

namespace wholerun {

const char kPackageGuid[] = "{CCCCCCCC-0000-0000-0000-000000000001}";
const char kVersionKey[] = "0123456789abcdef";
const int kInstalledMajor = 2, kInstalledMinor = 5, kInstalledSp = 3;
const unsigned kInstalledKb = 1200;
const int kPackageVersion = 206;
// A port on which nothing listens: the "server down" runs.
const int kClosedPort = 1;
const DWORD kClientStayMs = 60000;
const DWORD kRunLimitMs = 90000;

inline std::string Narrow(const std::wstring& w)
{
    return ToUtf8(w);
}

inline std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

inline std::string UpperHex(const std::string& bytes)
{
    std::string hex = testdigest::Hex(bytes);
    for (char& c : hex)
        c = char(toupper(static_cast<unsigned char>(c)));
    return hex;
}

// Lines of a UTF-8 text file.
inline std::vector<std::wstring> Lines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    const std::wstring text = ReadUtf8File(path);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class CWholeRun
{
public:
    CWholeRun() : m_client(nullptr) {}
    ~CWholeRun()
    {
        EndClient();
        TestFolder::RemoveTree(m_install);
        TestFolder::RemoveTree(DataFolder());
    }

    // The folder the update client keeps its state in (below the application-data folder).
    static std::wstring DataFolder()
    {
        wchar_t appData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData);
        return std::wstring(appData) + L"\\Oskarn\\Nq\\";
    }
    static std::wstring Root() { return DataFolder() + L"AUTemp\\"; }
    static std::wstring ReportFolder() { return DataFolder() + L"DR\\"; }
    static std::wstring PackageFolder() { return Root() + FromUtf8(kPackageGuid) + L"\\"; }

    const std::wstring& Install() const { return m_install; }
    std::wstring Bin() const { return m_install + L"Bin\\"; }
    std::wstring Program() const { return Bin() + L"Solvane.exe"; }
    std::wstring Client() const { return Bin() + L"Nq.exe"; }
    std::wstring ClientLog() const { return Client() + L".log"; }
    std::wstring WizardLog() const { return Bin() + L"wizard.log"; }
    static std::wstring SetupLog() { return PackageFolder() + L"setup.exe.log"; }
    static std::wstring Stat() { return Root() + L"AUStat.ini"; }
    static std::wstring StatValue(const wchar_t* section, const wchar_t* name)
    {
        wchar_t buffer[64];
        GetPrivateProfileStringW(section, name, L"<absent>", buffer, 64, Stat().c_str());
        return buffer;
    }
    static LONGLONG FileSize(const std::wstring& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return -1;
        return (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    // The install folder and a clean state folder; false with the reason in *why.
    // program: the update client to install as Bin\Solvane.exe (the scripted one by default).
    bool Prepare(std::string* why, const wchar_t* program = L"scripted\\Solvane.exe")
    {
        TestFolder::RemoveTree(DataFolder());
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_install = std::wstring(temp) + L"solvane-run-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        TestFolder::RemoveTree(m_install);
        CreateDirectoryW(m_install.c_str(), nullptr);
        CreateDirectoryW(Bin().c_str(), nullptr);
        const struct
        {
            const wchar_t* from;
            const wchar_t* to;
        } copies[] = {{program, L"Solvane.exe"}, {L"Lorrel.dll", L"Lorrel.dll"},
                      {L"NqZip.dll", L"NqZip.dll"}, {L"solvane_stub.exe", L"Nq.exe"}};
        for (const auto& c : copies)
            if (!CopyFileW(BinFile(c.from).c_str(), (Bin() + c.to).c_str(), FALSE))
                return Fail(why, "cannot copy " + Narrow(c.from));
        const std::string version = versionfile::File(
            1, std::string(kVersionKey, 16),
            versionfile::Plain(kInstalledMajor, kInstalledMinor, kInstalledSp, kInstalledKb));
        if (!TestFolder::WriteFile(Bin() + L"vi.dat", version))
            return Fail(why, "cannot write the version file");
        DWORD status = 0;
        const std::string key = TestServer::Get(L"/_ctl/pubkey?key=main", &status);
        if (status != 200 || !TestFolder::WriteFile(Bin() + L"trusted.der", FromHex(key)))
            return Fail(why, "no signing key from the server");
        UseServer(TestServer::Port());
        WritePrivateProfileStringW(L"Update", L"TrustedKey", L"trusted.der", Settings().c_str());

        // The package: a zip holding the stub setup program.
        const std::wstring stage = m_install + L"stage\\";
        CreateDirectoryW(stage.c_str(), nullptr);
        if (!CopyFileW(BinFile(L"SetupStub.exe").c_str(), (stage + L"setup.exe").c_str(), FALSE) ||
            !MakeZip(stage + L"setup.exe", stage + L"setup.zip"))
            return Fail(why, "cannot build the package");
        m_zip = TestFolder::ReadFile(stage + L"setup.zip");
        return !m_zip.empty() || Fail(why, "empty package");
    }

    // The wizard's texts, where the client installs them (the client's folder, above Bin).
    bool InstallWizardTexts(std::string* why) const
    {
        CreateDirectoryW((m_install + L"AuI18N").c_str(), nullptr);
        CreateDirectoryW((m_install + L"AuI18N\\1033").c_str(), nullptr);
        for (const wchar_t* file : {L"AuI18N\\config.xml", L"AuI18N\\1033\\strings.xml"})
            if (!CopyFileW(BinFile(file).c_str(), (m_install + file).c_str(), FALSE))
                return Fail(why, "cannot copy the wizard's texts");
        return true;
    }
    // Starts SolvaneWizardPilot.exe, which answers the wizard as a user would and saves pictures of its
    // pages into folder; it shares this program's standard handles. Null when it cannot start.
    static HANDLE StartPilot(std::wstring folder, DWORD seconds)
    {
        // A backslash before the closing quote would escape it.
        while (!folder.empty() && folder.back() == L'\\')
            folder.pop_back();
        std::wstring cmd = L"\"" + BinFile(L"SolvaneWizardPilot.exe") + L"\" \"" + folder + L"\" " +
                           std::to_wstring(seconds);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
            return nullptr;
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }

    std::wstring Settings() const { return Bin() + L"Solvane.ini"; }
    void UseServer(int port) const
    {
        const std::wstring server = L"127.0.0.1:" + std::to_wstring(port);
        WritePrivateProfileStringW(L"Update", L"QueryServer", server.c_str(), Settings().c_str());
    }
    void Script(const wchar_t* name, const wchar_t* value) const
    {
        WritePrivateProfileStringW(L"Script", name, value, (Bin() + L"wizard.ini").c_str());
    }
    const std::string& Zip() const { return m_zip; }

    // The server's scenario: no newer update client; one main-module package of the given strategy
    // code, signed for signedVersion (the package's own version gives a good signature).
    // bytesPerSecond: the rate the package is sent at (0: as fast as the client reads).
    bool Serve(int strategyCode, int signedVersion = kPackageVersion, int bytesPerSecond = 0) const
    {
        const std::string signature = TestServer::Post(
            L"/_ctl/sign", std::string("{\"subject\": \"") + kPackageGuid + "\", \"version\": " +
                               std::to_string(signedVersion) + ", \"patch\": 0, \"kb\": 0, \"data_hex\": \"" +
                               testdigest::Hex(m_zip) + "\"}");
        pkgtext::Section s = pkgtext::CompleteSection(kPackageGuid);
        const struct
        {
            const char* key;
            std::string value;
        } fields[] = {
            {"PACKAGE_NAME:", "Client 2.6"},
            {"PACKAGE_VERSION:", std::to_string(kPackageVersion)},
            {"PACKAGE_PATCHNUM:", "0"},
            {"PACKAGE_QBNUM:", "0"},
            {"PACKAGE_TYPE:", "0"},
            {"PACKAGE_FILESIZE:", std::to_string(m_zip.size())},
            {"PACKAGE_FILENAME:", "setup"},
            {"PACKAGE_FILEHASH:", UpperHex(testdigest::Md5(m_zip))},
            {"PACKAGE_EURA:", ""},
            {"PACKAGE_EURAHASH:", ""},
            {"PACKAGE_MODULETYPEGUID:", pkgtext::kMainGuid},
            {"PACKAGE_UPDATESTRATEGY:", std::to_string(strategyCode)},
            {"PACKAGE_MECHANISM:", "1"},
            {"PACKAGE_URL:", Narrow(TestServer::Url(L"/files/setup.zip"))},
            {"PACKAGE_SIGNATURE:", signature},
        };
        for (const auto& f : fields)
            pkgtext::Set(s, f.key, f.value);
        if (bytesPerSecond > 0 &&
            !TestServer::Config("{\"slow\": {\"/files/\": " + std::to_string(bytesPerSecond) + "}}"))
            return false;
        return TestServer::Scenario("{\"self_update\": {\"RESULT\": 0}, \"files_hex\": {\"setup.zip\": \"" +
                                    testdigest::Hex(m_zip) + "\"}, \"packages\": " + querytext::PackagesJson({s}) +
                                    "}");
    }

    // Starts the client and waits until it runs (its record is written).
    bool StartClient()
    {
        const std::wstring cmd = L"\"" + Client() + L"\" /stay " + std::to_wstring(kClientStayMs);
        if (!Start(cmd, &m_client))
            return false;
        const DWORD start = GetTickCount();
        while (ReadUtf8File(ClientLog()).find(L"done\n") == std::wstring::npos)
        {
            if (GetTickCount() - start > 15000)
                return false;
            Sleep(20);
        }
        return true;
    }
    // True while the client started by StartClient still runs.
    bool ClientRunning() const { return m_client && WaitForSingleObject(m_client, 0) == WAIT_TIMEOUT; }
    void EndClient()
    {
        if (!m_client)
            return;
        if (WaitForSingleObject(m_client, 0) == WAIT_TIMEOUT)
        {
            TerminateProcess(m_client, 0);
            WaitForSingleObject(m_client, 5000);
        }
        CloseHandle(m_client);
        m_client = nullptr;
    }

    // Runs the update client with these arguments; its exit code, or -1 when it did not end in time.
    long Run(const std::wstring& arguments, DWORD limitMs = kRunLimitMs) const
    {
        HANDLE process = nullptr;
        if (!Start(L"\"" + Program() + L"\" " + arguments, &process))
            return -1;
        long code = -1;
        if (WaitForSingleObject(process, limitMs) == WAIT_OBJECT_0)
        {
            DWORD exitCode = 0;
            GetExitCodeProcess(process, &exitCode);
            code = long(exitCode);
        }
        else
            TerminateProcess(process, 1);
        CloseHandle(process);
        return code;
    }

    // The command lines the client was started with, in order.
    std::vector<std::wstring> ClientStarts() const
    {
        std::vector<std::wstring> starts;
        for (const auto& line : Lines(ClientLog()))
            if (line.compare(0, 4, L"cmd=") == 0)
                starts.push_back(line.substr(4));
        return starts;
    }

    // The starts once there are at least n of them (a started client writes its record a moment later).
    std::vector<std::wstring> WaitForClientStarts(size_t n, DWORD ms = 15000) const
    {
        const DWORD start = GetTickCount();
        std::vector<std::wstring> starts = ClientStarts();
        while (starts.size() < n && GetTickCount() - start < ms)
        {
            Sleep(20);
            starts = ClientStarts();
        }
        return starts;
    }
    // How many copies of the client run now (a copy started by the update client exists from the
    // moment that ended, until it has written its record).
    int RunningClients() const
    {
        CProcessUtil processes;
        return processes.CountProcesses(Client().c_str());
    }

private:
    static bool Fail(std::string* why, const std::string& reason)
    {
        if (why)
            *why = reason;
        return false;
    }
    static bool Start(const std::wstring& commandLine, HANDLE* process)
    {
        std::wstring buffer = commandLine;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &buffer[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        CloseHandle(pi.hThread);
        *process = pi.hProcess;
        return true;
    }

    std::wstring m_install;
    std::string m_zip;
    HANDLE m_client;
};

}  // namespace wholerun
