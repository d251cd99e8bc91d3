/*
 * Reads the parts of the machine's identity, brings each to a fixed width and feeds them to one
 * hash. A reader that fails still fills its output to full width and returns a flag bit; Generate
 * combines the bits, so a missing part does not stop the digest. The widths, the fillers and the
 * order of the updates all shape the result: changing one gives the same machine another identity.
 */
#include "ComputerIDGenerator.h"

#include "FileUtil.h"
#include "HashGenerator.h"
#include "MACReader.h"

#include <string.h>

namespace {

// Marks a fixed drive whose volume cannot be read, which keeps it distinct from the 00000000 of a
// letter without a fixed drive.
const DWORD kUnreadableSerial = 0xFFFFFFFF;

// The result is exactly chars long: longer text is cut, shorter text is filled with zero
// characters. "PC" with 15 gives two letters and 13 zeros; a null text gives 15 zeros.
CString Padded(const wchar_t* text, int chars)
{
    CString out;
    wchar_t* p = out.GetBufferSetLength(chars);
    memset(p, 0, size_t(chars) * sizeof(wchar_t));
    if (text)
    {
        const size_t n = wcslen(text);
        memcpy(p, text, (n < size_t(chars) ? n : size_t(chars)) * sizeof(wchar_t));
    }
    // The length is passed explicitly because the text contains zero characters; measuring up to
    // the first zero would drop the padding.
    out.ReleaseBufferSetLength(chars);
    return out;
}

}  // namespace

CComputerIDGenerator::CComputerIDGenerator() {}

CComputerIDGenerator::~CComputerIDGenerator() {}

void CComputerIDGenerator::AddExtraString(const CString& text) { m_extra.AddTail(text); }

int CComputerIDGenerator::ReadAdapterAddress(BYTE address[8])
{
    memset(address, 0, CMACReader::kAddressBytes);
    CMACReader reader;
    if (reader.Collect(MACREADER_ANY))
    {
        BYTE candidate[CMACReader::kAddressBytes];
        for (BOOL more = reader.First(candidate); more; more = reader.Next(candidate))
        {
            if (CMACReader::PseudoAdapterKind(candidate) != MAC_REAL)
                continue;
            memcpy(address, candidate, sizeof(candidate));
            break;
        }
    }
    // No adapter found and an address of nothing but zeros look the same here, and both are
    // reported as missing.
    for (int i = 0; i < CMACReader::kAddressBytes; ++i)
        if (address[i])
            return 0;
    return COMPUTERID_NO_ADAPTER;
}

int CComputerIDGenerator::ReadDriveText(CString& text)
{
    text.Empty();
    const DWORD drives = GetLogicalDrives();
    if (drives == 0)
    {
        text = CString(L' ', kDriveTextChars);
        return COMPUTERID_NO_DRIVES;
    }
    // Every letter adds eight hex digits, so a drive's place in the text never shifts. With only
    // C: fixed and serial 0x1A2B the text is 16 zeros, "00001A2B", then 23 groups of "00000000":
    // 208 characters.
    for (int i = 0; i < kDriveLetters; ++i)
    {
        DWORD serial = 0;
        if (drives & (1u << i))
        {
            const wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', 0};
            if (GetDriveTypeW(root) == DRIVE_FIXED)
            {
                if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
                    serial = kUnreadableSerial;
            }
        }
        CString part;
        part.Format(L"%.8X", serial);
        text += part;
    }
    return 0;
}

int CComputerIDGenerator::ReadProgramPath(CString& text)
{
    const CString path = GetModulePath();
    text = Padded(path.GetString(), kPathChars);
    return path.IsEmpty() ? COMPUTERID_NO_PATH : 0;
}

int CComputerIDGenerator::ReadComputerName(CString& text)
{
    wchar_t name[kComputerNameChars + 1];
    memset(name, 0, sizeof(name));
    DWORD size = kComputerNameChars + 1;
    if (!GetComputerNameW(name, &size))
    {
        text = Padded(nullptr, kComputerNameChars);
        return COMPUTERID_NO_COMPUTER_NAME;
    }
    name[kComputerNameChars] = 0;
    text = Padded(name, kComputerNameChars);
    return 0;
}

int CComputerIDGenerator::ReadUserName(CString& text)
{
    DWORD size = 0;
    // The first call only asks for the size; a success there means no name can be trusted.
    const BOOL sized = GetUserNameW(nullptr, &size);
    if (sized || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    {
        text = Padded(nullptr, kUserNameChars);
        return COMPUTERID_NO_USER_NAME;
    }
    // At least 257 characters, or more if the system asked for more; a long name is read whole and
    // cut to 256 by Padded.
    DWORD capacity = size < DWORD(kUserNameChars + 1) ? DWORD(kUserNameChars + 1) : size;
    wchar_t* name = new (std::nothrow) wchar_t[capacity];
    if (!name)
    {
        text = Padded(nullptr, kUserNameChars);
        return COMPUTERID_NO_USER_NAME;
    }
    memset(name, 0, capacity * sizeof(wchar_t));
    // GetUserNameW overwrites its size argument, so capacity stays apart for the terminator and
    // only got is passed.
    DWORD got = capacity;
    const BOOL ok = GetUserNameW(name, &got);
    name[capacity - 1] = 0;
    text = Padded(ok ? name : nullptr, kUserNameChars);
    delete[] name;
    return ok ? 0 : COMPUTERID_NO_USER_NAME;
}

int CComputerIDGenerator::Generate(BYTE digest[16])
{
    int flags = 0;
    BYTE address[CMACReader::kAddressBytes];
    flags |= ReadAdapterAddress(address);
    CString drives, path, computer, user;
    flags |= ReadDriveText(drives);
    CString trimmed = drives;
    trimmed.Trim();
    // Only the blank filler trims to nothing. Drives that are present but not fixed give zeros as
    // digits, which do not raise this flag.
    if (trimmed.IsEmpty())
        flags |= COMPUTERID_NO_DRIVES;
    flags |= ReadProgramPath(path);
    flags |= ReadComputerName(computer);
    flags |= ReadUserName(user);

    CHashGenerator hash;
    hash.UpdateBytes(address, sizeof(address));
    hash.UpdateText(path);
    hash.UpdateText(drives);
    hash.UpdateText(computer);
    hash.UpdateText(user);
    for (POSITION pos = m_extra.GetHeadPosition(); pos;)
        hash.UpdateText(m_extra.GetNext(pos));
    hash.Final(digest);
    // The extra strings serve one digest; a caller must add them again before the next Generate to
    // get the same result.
    m_extra.RemoveAll();
    return flags;
}

int CComputerIDGenerator::GenerateText(CString& text)
{
    BYTE digest[16];
    int flags = Generate(digest);
    if (!BytesToHexString(digest, 16, text) || text.GetLength() != 32)
    {
        text.Empty();
        flags |= COMPUTERID_NO_TEXT;
    }
    return flags;
}
