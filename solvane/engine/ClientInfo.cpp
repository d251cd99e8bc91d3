/*
 * Finds the client's version by deciphering "vi.dat", and builds setup and plug-in paths from the
 * client executable's location. The version getters call ReadVersionFile until one read succeeds;
 * it passes the raw bytes to DecodeVersionFile, which takes the key from the file or has
 * MakeVersionFileKey hash the executable. The parsed record is then cached until SetProgramFolder
 * drops it. A digest given to SetPackageHash must stay alive while command lines are built, as
 * only its pointer is kept.
 */
#include "ClientInfo.h"

#include "EngineLog.h"
#include "EngineSettings.h"
#include "FileUtil.h"
#include "common/Md5.h"
#include "Tea.h"

#include "lorrel/JvCommPack.h"

#include <string.h>

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define CLIENTLOG(...) LogWrite(L"ClientInfo.cpp", __LINE__, L"ClientInfo", 3, kModule, __VA_ARGS__)

const wchar_t kVersionFileName[] = L"vi.dat";
const DWORD kHashBlockBytes = 4096;
const int kKeyRehashCount = 20;
// Room the decipher may need beyond the cipher text.
const int kDecipherSlack = 100;
const int kSetupShowCommand = SW_SHOW;
// RunCommandLine's results above this are a started program.
const int kStartedThreshold = 32;

// The folder part of path, cut at its last backslash (no backslash kept).
CString CutAtLastBackslash(const CString& path)
{
    // "D:\App\Bin\x.exe" gives "D:\App\Bin", and a second cut "D:\App"; a path without a backslash
    // gives an empty string.
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash);
}

// Reads a little-endian byte count and then that many bytes of UTF-16 text, moving offset past
// both. An odd count drops its last byte: 5 bytes give 2 characters, yet offset still moves by 5.
// After a failure offset may already have moved by 2, so the caller must stop parsing.
bool ReadText16(const BYTE* data, int length, int& offset, CString& text)
{
    if (offset + 2 > length)
        return false;
    const int bytes = data[offset] | (data[offset + 1] << 8);
    offset += 2;
    if (bytes > length - offset)
        return false;
    const int chars = bytes / 2;
    CString value;
    if (chars > 0)
    {
        wchar_t* out = value.GetBufferSetLength(chars);
        memcpy(out, data + offset, size_t(chars) * 2);
        value.ReleaseBufferSetLength(chars);
    }
    text = value;
    offset += bytes;
    return true;
}

}  // namespace

const wchar_t ClientInfo::kMainModuleGuid[] = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";

CString GetClientExePath()
{
    CString path;
    // No separator is inserted, so GetModuleFolder has to end with a backslash.
    path.Format(L"%ls%ls.exe", GetModuleFolder().GetString(), DetectProductName().GetString());
    return path;
}

ClientInfo::ClientInfo(const CString& programFolder) : m_info(), m_loaded(FALSE), m_packageHash(nullptr)
{
    m_guid = kMainModuleGuid;
    SetProgramFolder(programFolder);
}

void ClientInfo::SetProgramFolder(const CString& programFolder)
{
    // Without this the getters would go on answering with the version of the previous folder.
    m_loaded = FALSE;
    m_info = tagCLIENTVERSIONINFO();
    if (programFolder.IsEmpty())
    {
        m_folder = GetModuleFolder();
        m_exePath = GetClientExePath();
    }
    else
    {
        m_folder = programFolder;
        if (m_folder.Right(1) != L"\\")
            m_folder += L"\\";
        m_exePath.Format(L"%ls%ls.exe", m_folder.GetString(), DetectProductName().GetString());
    }
}

ClientInfo::~ClientInfo() {}

CString ClientInfo::GetVersionFilePath() const { return m_folder + kVersionFileName; }

BOOL ClientInfo::GetVersion(int& version)
{
    if (!m_loaded && !ReadVersionFile())
        return FALSE;
    // Major 11 and minor 5 give 1105.
    version = m_info.cMajor * 100 + m_info.cMinor;
    return TRUE;
}

BOOL ClientInfo::GetSpNumber(WORD& spNumber)
{
    if (!m_loaded && !ReadVersionFile())
        return FALSE;
    spNumber = m_info.cSpNumber;
    return TRUE;
}

BOOL ClientInfo::GetKbNumber(DWORD& kbNumber)
{
    if (!m_loaded && !ReadVersionFile())
        return FALSE;
    kbNumber = m_info.dwKbNumber;
    return TRUE;
}

BOOL ClientInfo::ReadVersionFile()
{
    HANDLE file = CreateFileW(GetVersionFilePath(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    BYTE data[kMaxVersionFileBytes];
    DWORD got = 0;
    // The size must be below the buffer's, so a file of exactly 4096 bytes is refused, and a short
    // read counts as a failure.
    const BOOL read = size != INVALID_FILE_SIZE && high == 0 && size < kMaxVersionFileBytes &&
                      ReadFile(file, data, size, &got, nullptr) && got == size;
    CloseHandle(file);
    if (!read)
    {
        CLIENTLOG(L"version file unreadable or too large");
        return FALSE;
    }

    CByteArray plain;
    if (!DecodeVersionFile(data, got, plain))
        return FALSE;
    const int length = int(plain.GetSize());
    // The 16 bytes are 12 of fixed fields plus the two text lengths, so the fixed reads below stay
    // inside the data.
    if (length < kMinPlainBytes)
        return FALSE;
    const BYTE* p = plain.GetData();
    tagCLIENTVERSIONINFO info;
    info.cMajor = p[0];
    info.cMinor = p[1];
    info.cSpNumber = p[2];
    memcpy(info.reserved, p + 3, sizeof(info.reserved));
    memcpy(&info.dwKbNumber, p + 8, 4);
    int offset = 12;
    // Text 1 must leave room for the length of text 2.
    if (offset + 2 > length)
        return FALSE;
    const int text1Bytes = p[offset] | (p[offset + 1] << 8);
    // The 4 bytes are both length fields. With 20 plain bytes, text 1 may take 20 - 12 - 4 = 4
    // bytes.
    if (text1Bytes > length - offset - 4)
        return FALSE;
    if (!ReadText16(p, length, offset, info.strText1) || !ReadText16(p, length, offset, info.strText2))
        return FALSE;
    // The members change only after the whole record has parsed; a failure leaves m_loaded FALSE,
    // and the next getter tries again.
    m_info = info;
    m_loaded = TRUE;
    return TRUE;
}

BOOL ClientInfo::DecodeVersionFile(const BYTE* data, DWORD length, CByteArray& plain) const
{
    plain.RemoveAll();
    if (!data || length == 0)
        return FALSE;
    // The outer layout is big-endian, unlike the deciphered record: a zero word, the key type
    // byte, 16 key bytes for type 1 only, then two blocks with 16-bit lengths.
    CJvCommPack pack(JVCOMMPACK_BIGENDIAN);
    if (!pack.SetBufferIn(data, length))
        return FALSE;
    WORD marker = 1;
    BYTE keyType = 0;
    if (!pack.GetWord(&marker) || marker != 0 || !pack.GetByte(&keyType))
        return FALSE;
    BYTE key[kKeyBytes];
    switch (keyType)
    {
    case VERSIONFILE_KEY_STORED:
        if (!pack.GetBuf(key, kKeyBytes))
            return FALSE;
        break;
    case VERSIONFILE_KEY_FILE:
    case VERSIONFILE_KEY_FILE_AND_CODE:
        if (!MakeVersionFileKey(keyType, key))
            return FALSE;
        break;
    default:
        CLIENTLOG(L"version file of unknown key type %u", keyType);
        return FALSE;
    }

    BYTE block[kMaxVersionFileBytes];
    WORD firstLength = 0, cipherLength = 0;
    // The first block is only stepped over; the second read reuses the buffer and brings the
    // cipher text.
    BOOL ok = pack.GetBufLenWord(block, sizeof(block), &firstLength) &&
              pack.GetBufLenWord(block, sizeof(block), &cipherLength);
    if (ok)
    {
        // For 64 cipher bytes the array gets 164, and is then cut to the length the decipher
        // reports. GetData must follow SetSize, which may move the storage.
        int plainLength = cipherLength + kDecipherSlack;
        plain.SetSize(plainLength);
        // A body that does not decipher is a failure, not an empty success.
        ok = TeaStreamDecrypt(block, cipherLength, key, plain.GetData(), &plainLength);
        plain.SetSize(ok ? plainLength : 0);
        if (!ok)
            CLIENTLOG(L"version file body does not decipher");
    }
    // Wipes the key whether or not the body deciphered; unlike a plain memset, this call is not
    // optimised away.
    SecureZeroMemory(key, sizeof(key));
    return ok;
}

BOOL ClientInfo::MakeVersionFileKey(int keyType, BYTE key[16]) const
{
    HANDLE file = CreateFileW(m_exePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    tagMD5Context context;
    MD5Init(&context);
    BYTE buffer[kHashBlockBytes];
    DWORD got = 0;
    BOOL readOk = TRUE;
    // A read of 0 bytes is the end of the file. A failed read also ends the loop and must be told
    // apart below, or a hash of half the file would pass as the key.
    while ((readOk = ReadFile(file, buffer, kHashBlockBytes, &got, nullptr)) && got > 0)
        MD5Update(&context, buffer, got);
    CloseHandle(file);
    if (!readOk)
        return FALSE;

    if (keyType == VERSIONFILE_KEY_FILE_AND_CODE)
    {
        // The executable by its full path; an executable image's entry is not run by a load.
        HMODULE module = LoadLibraryW(m_exePath);
        if (!module)
            return FALSE;
        const BYTE* base = reinterpret_cast<const BYTE*>(module);
        const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        // Goes into the same running hash, after the file's bytes. BaseOfCode is an offset from
        // the load address, so the section is hashed as mapped in memory and must be read before
        // FreeLibrary.
        MD5Update(&context, base + nt->OptionalHeader.BaseOfCode, nt->OptionalHeader.SizeOfCode);
        FreeLibrary(module);
    }
    MD5Final(key, &context);
    // With the digest above this makes 21 MD5 passes; whoever enciphers the file must use the same
    // count to reach the same key.
    for (int i = 0; i < kKeyRehashCount; ++i)
    {
        BYTE next[16];
        MD5Digest(key, 16, next);
        memcpy(key, next, 16);
    }
    return TRUE;
}

CString ClientInfo::BuildSetupCommandLine(const CString& setupPath, UINT notify) const
{
    CString pathArgument = CutAtLastBackslash(m_exePath);
    bool inPlace = false;
    if (m_packageHash)
    {
        CByteArray digests;
        CEngineSettings::GetSetupInPlaceDigests(digests);
        // The digests lie end to end, 16 bytes each, and an incomplete tail is ignored. Without a
        // package hash the setup is never in place.
        for (INT_PTR i = 0; !inPlace && i + 16 <= digests.GetSize(); i += 16)
            inPlace = memcmp(digests.GetData() + i, m_packageHash, 16) == 0;
    }
    if (!inPlace)
        pathArgument = CutAtLastBackslash(pathArgument);
    CString commandLine;
    commandLine.Format(L"\"%ls\" /S path\"%ls\" path2\"%ls\" notify\"%u\"", setupPath.GetString(),
                       pathArgument.GetString(), GetModulePath().GetString(), notify);
    return commandLine;
}

BOOL ClientInfo::RunSetupPackage(const CString& setupPath, UINT notify, DWORD* processId)
{
    CString commandLine = BuildSetupCommandLine(setupPath, notify);
    CLIENTLOG(L"setup: %ls", commandLine.GetString());
    // A result of exactly 32 already counts as started.
    return RunCommandLine(commandLine.GetBuffer(), kSetupShowCommand, processId) >= kStartedThreshold;
}

BOOL ClientInfo::SendPluginInstallPath(const CString& pluginPath, WPARAM wParam, HWND window, DWORD timeoutMs) const
{
    const CString installFolder = CutAtLastBackslash(CutAtLastBackslash(m_exePath));
    if (!IsWindow(window))
        return FALSE;
    const CString text = L"-installpath|" + installFolder + L"|-pluginpath|" + pluginPath;
    COPYDATASTRUCT copy = {};
    copy.dwData = PLUGIN_INSTALL_PATH_COPYDATA;
    // The length is in bytes and includes the terminating null, so the receiver gets a complete
    // string.
    copy.cbData = DWORD((text.GetLength() + 1) * sizeof(wchar_t));
    copy.lpData = const_cast<wchar_t*>(text.GetString());
    DWORD_PTR answer = 0;
    // A window that is hung or gone meanwhile did not get the paths.
    return SendMessageTimeoutW(window, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                               timeoutMs, &answer) != 0;
}
