/*
 * Looks each setting up in the ini file at the moment it is asked for, so the values themselves
 * are not kept between calls. The getters rest on ReadValue, which gives trimmed text and an empty
 * string for a missing entry; each then checks the form it needs and quietly falls back to its
 * default. Numbers pass through ReadNumber, and ApplyTransferBounds carries the transfer limits to
 * a download object.
 */
#include "EngineSettings.h"

#include "lorrel/JvHttpDownload.h"

#include <algorithm>

#include "FileUtil.h"

#include <string.h>

namespace {
// Empty means the ini file beside the program. The whole process shares it without a lock, so it
// is to be set before other threads read settings.
CString g_settingsFile;
const wchar_t kSection[] = L"Update";
}

const wchar_t CEngineSettings::kDefaultQueryServer[] = L"update.oskarn.example";
const char CEngineSettings::kDefaultQueryKey[17] = "Nq!AU@Query#Key9";
const BYTE CEngineSettings::kDefaultPluginListKey[16] = {0x5c, 0x0e, 0x93, 0xa1, 0xd7, 0xb2, 0x4f, 0x68,
                                                         0xe9, 0x1a, 0x03, 0xc7, 0xb5, 0xd2, 0x8f, 0x46};

const wchar_t CEngineSettings::kDefaultTrustedKey[] = L"SolvaneUpdateKey.der";
const wchar_t CEngineSettings::kDefaultPortalUrl[] = L"http://www.oskarn.example/";
const wchar_t CEngineSettings::kDefaultSetupInPlaceDigests[] =
    L"3f1c9a7e52b04d8e9a6c1f2e7b8d4c05,8e2d4b6a0c1f3e5d7a9b2c4e6f8a0b1d,c47a1e9f3b5d2c8e6a0f4b7d9e1c3a52";

CString CEngineSettings::GetSettingsFile()
{
    if (!g_settingsFile.IsEmpty())
        return g_settingsFile;
    return GetModuleFolder() + L"Solvane.ini";
}

void CEngineSettings::SetSettingsFile(const CString& path)
{
    g_settingsFile = path;
}

CString CEngineSettings::ReadValue(LPCWSTR name)
{
    wchar_t buffer[512];
    // n counts the characters copied, without the terminator. A value is cut at 511 characters: 15
    // digests with their commas fit, and a cut sixteenth fails the length test.
    DWORD n = GetPrivateProfileStringW(kSection, name, L"", buffer, 512, GetSettingsFile());
    CString value(buffer, int(n));
    value.Trim();
    return value;
}

CString CEngineSettings::GetQueryServer()
{
    CString server = ReadValue(L"QueryServer");
    // A host name, optionally with a port: no scheme, path or blanks.
    if (server.IsEmpty() || server.FindOneOf(L"/\\?#@ \t") >= 0)
        return CString(kDefaultQueryServer);
    return server;
}

void CEngineSettings::GetQueryKey(BYTE key[16])
{
    CString text = ReadValue(L"QueryKey");
    // The key is taken whole or not at all: 16 characters from 0x20 to 0x7E. As ReadValue trims, a
    // key that starts or ends with a blank comes out too short and gives the default.
    bool valid = text.GetLength() == 16;
    for (int i = 0; valid && i < 16; ++i)
        valid = text[i] >= 0x20 && text[i] < 0x7F;
    for (int i = 0; i < 16; ++i)
        key[i] = valid ? BYTE(text[i]) : BYTE(kDefaultQueryKey[i]);
}

void CEngineSettings::GetPluginListKey(BYTE key[16])
{
    CString text = ReadValue(L"PluginListKey");
    // HexToBytes checks every digit before it writes, so key is never left half filled.
    if (text.GetLength() != 32 || !HexToBytes(text.GetString(), 32, key))
        memcpy(key, kDefaultPluginListKey, 16);
}

CString CEngineSettings::GetPortalUrl()
{
    CString url = ReadValue(L"PortalUrl");
    const bool web = url.Left(7).CompareNoCase(L"http://") == 0 || url.Left(8).CompareNoCase(L"https://") == 0;
    if (!web || url.FindOneOf(L" \t\r\n") >= 0)
        return CString(kDefaultPortalUrl);
    return url;
}

void CEngineSettings::GetSetupInPlaceDigests(CByteArray& digests)
{
    CString list = ReadValue(L"SetupInPlaceDigests");
    if (list.IsEmpty())
        list = kDefaultSetupInPlaceDigests;
    const int hexDigits = 32;
    int start = 0;
    // The bound is inclusive so that the last item is handled: in a text of 3 characters, "A,B",
    // start runs 0, 2, 4. A list with only malformed items appends nothing; the default serves
    // just an empty value.
    while (start <= list.GetLength())
    {
        int end = list.Find(L',', start);
        if (end < 0)
            end = list.GetLength();
        CString item = list.Mid(start, end - start);
        item.Trim();
        BYTE digest[16];
        if (item.GetLength() == hexDigits && HexToBytes(item.GetString(), hexDigits, digest))
            for (BYTE b : digest)
                digests.Add(b);
        start = end + 1;
    }
}

void CEngineSettings::GetTrustedKeyFiles(CStringList& paths)
{
    CString list = ReadValue(L"TrustedKey");
    if (list.IsEmpty())
        list = kDefaultTrustedKey;
    int start = 0;
    while (start <= list.GetLength())
    {
        int comma = list.Find(L',', start);
        if (comma < 0)
            comma = list.GetLength();
        CString name = list.Mid(start, comma - start);
        name.Trim();
        // Advanced before the empty-item test, since continue would otherwise meet the same comma
        // again without end.
        start = comma + 1;
        if (name.IsEmpty())
            continue;
        paths.AddTail(IsBareFileName(name) ? GetModuleFolder() + name : name);
    }
}

// Only the exact text 0 switches the requirement off; a missing or odd value leaves it on.
BOOL CEngineSettings::IsSignatureRequired() { return ReadValue(L"RequireSignature") != L"0"; }

ULONGLONG CEngineSettings::ReadNumber(LPCWSTR name, ULONGLONG fallback)
{
    const CString text = ReadValue(name);
    // Nineteen digits stay below 2^64, so the conversion cannot overflow. Signs, inner blanks and
    // hex prefixes fail the digit test.
    if (text.IsEmpty() || text.GetLength() > 19 || text.SpanIncluding(L"0123456789") != text)
        return fallback;
    const ULONGLONG value = _wcstoui64(text, nullptr, 10);
    return value ? value : fallback;
}

DWORD CEngineSettings::GetMinTransferRate()
{
    // Clamped before the cast: 4294967296 would otherwise be truncated to 0.
    return DWORD(std::min<ULONGLONG>(ReadNumber(L"MinTransferRate", kDefaultMinTransferRate), MAXDWORD));
}

DWORD CEngineSettings::GetTransferGraceMs()
{
    return DWORD(std::min<ULONGLONG>(ReadNumber(L"TransferGraceMs", kDefaultTransferGraceMs), MAXDWORD));
}

ULONGLONG CEngineSettings::GetMaxLicenceBytes() { return ReadNumber(L"MaxLicenceBytes", kDefaultMaxLicenceBytes); }

ULONGLONG CEngineSettings::GetMaxAnswerBytes() { return ReadNumber(L"MaxAnswerBytes", kDefaultMaxAnswerBytes); }

ULONGLONG CEngineSettings::GetMaxSelfUpdateBytes()
{
    return ReadNumber(L"MaxSelfUpdateBytes", kDefaultMaxSelfUpdateBytes);
}

ULONGLONG CEngineSettings::GetUnpackBound(ULONGLONG packageBytes)
{
    // With the defaults, 1000000 package bytes give 32000000 + 67108864 = 99108864. The 32-bit cap
    // on the ratio keeps the product within 64 bits for packages under 4 GB.
    const ULONGLONG ratio = std::min<ULONGLONG>(ReadNumber(L"UnpackRatio", kDefaultUnpackRatio), MAXDWORD);
    return packageBytes * ratio + ReadNumber(L"UnpackAllowanceBytes", kDefaultUnpackAllowanceBytes);
}

void CEngineSettings::ApplyTransferBounds(CJvHttpDownload& download, ULONGLONG maxBodyBytes)
{
    download.SetBodyLimit(maxBodyBytes);
    download.SetMinimumRate(GetMinTransferRate(), GetTransferGraceMs());
}
