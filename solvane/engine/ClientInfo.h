// The installed messenger client: its main module GUID, its executable, its version from the
// enciphered version file "vi.dat" beside the update client, and the start of package setups and the
// hand-over of paths to a plug-in installer window.
#pragma once

#include "EngineMfc.h"

// The version record of "vi.dat".
struct tagCLIENTVERSIONINFO
{
    BYTE cMajor;
    BYTE cMinor;
    BYTE cSpNumber;
    BYTE reserved[5];
    DWORD dwKbNumber;
    CString strText1;
    CString strText2;
};

// Key types of "vi.dat": the key stored in the file, or built from the client executable's bytes
// (whole file; whole file and its code section as loaded).
enum
{
    VERSIONFILE_KEY_STORED = 1,
    VERSIONFILE_KEY_FILE = 2,
    VERSIONFILE_KEY_FILE_AND_CODE = 3,
};

// dwData of the WM_COPYDATA record that gives a plug-in installer its paths.
const ULONG_PTR PLUGIN_INSTALL_PATH_COPYDATA = 0x40064;

// The client executable: this program's folder, the product name and ".exe".
CString GetClientExePath();

class ClientInfo
{
public:
    // programFolder: where "vi.dat" and the client executable are looked for; empty means this
    // program's folder.
    explicit ClientInfo(const CString& programFolder = CString());
    virtual ~ClientInfo();

    static const wchar_t kMainModuleGuid[];
    // Files of this size or more are not version files.
    static constexpr DWORD kMaxVersionFileBytes = 4096;
    static constexpr int kMinPlainBytes = 16;
    static constexpr int kKeyBytes = 16;

    // Looks in another folder from now on (tests); the version is read again.
    void SetProgramFolder(const CString& programFolder);

    void GetGuid(CString& guid) const { guid = m_guid; }
    const CString& GetExePath() const { return m_exePath; }
    CString GetVersionFilePath() const;

    // Each reads "vi.dat" first while it has not been read; FALSE (output unchanged) when that fails.
    BOOL GetVersion(int& version);
    BOOL GetSpNumber(WORD& spNumber);
    BOOL GetKbNumber(DWORD& kbNumber);
    BOOL IsLoaded() const { return m_loaded; }
    const tagCLIENTVERSIONINFO& GetVersionInfo() const { return m_info; }

    // Not owned; the digest of the package whose setup runs next.
    int SetPackageHash(const BYTE* digest)
    {
        m_packageHash = digest;
        return 0;
    }
    // processId: the id of the started setup program, or null.
    BOOL RunSetupPackage(const CString& setupPath, UINT notify, DWORD* processId = nullptr);
    // The command line RunSetupPackage starts (tests, logs).
    CString BuildSetupCommandLine(const CString& setupPath, UINT notify) const;
    static constexpr DWORD kCopyDataTimeoutMs = 5000;
    // FALSE when the window does not exist or did not take the message within the time.
    BOOL SendPluginInstallPath(const CString& pluginPath, WPARAM wParam, HWND window,
                               DWORD timeoutMs = kCopyDataTimeoutMs) const;

    BOOL ReadVersionFile();
    // FALSE for a damaged or foreign file, a key that cannot be built, or a body that does not
    // decipher.
    BOOL DecodeVersionFile(const BYTE* data, DWORD length, CByteArray& plain) const;
    // The key of types 2 and 3, built from the client executable.
    BOOL MakeVersionFileKey(int keyType, BYTE key[16]) const;

private:
    ClientInfo(const ClientInfo&) = delete;
    ClientInfo& operator=(const ClientInfo&) = delete;

    CString m_folder;
    CString m_guid;
    CString m_exePath;
    tagCLIENTVERSIONINFO m_info;
    BOOL m_loaded;
    const BYTE* m_packageHash;
};
