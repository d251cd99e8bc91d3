#include "EngineSettings.h"

#include "FileUtil.h"

#include <string.h>

namespace {
CString g_settingsFile;
const wchar_t kSection[] = L"Update";
}

const wchar_t CEngineSettings::kDefaultQueryServer[] = L"update.oskarn.example";
const char CEngineSettings::kDefaultQueryKey[17] = "Nq!AU@Query#Key9";
const BYTE CEngineSettings::kDefaultPluginListKey[16] = {0x5c, 0x0e, 0x93, 0xa1, 0xd7, 0xb2, 0x4f, 0x68,
                                                         0xe9, 0x1a, 0x03, 0xc7, 0xb5, 0xd2, 0x8f, 0x46};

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
    bool valid = text.GetLength() == 16;
    for (int i = 0; valid && i < 16; ++i)
        valid = text[i] >= 0x20 && text[i] < 0x7F;
    for (int i = 0; i < 16; ++i)
        key[i] = valid ? BYTE(text[i]) : BYTE(kDefaultQueryKey[i]);
}

void CEngineSettings::GetPluginListKey(BYTE key[16])
{
    CString text = ReadValue(L"PluginListKey");
    if (text.GetLength() != 32 || !HexToBytes(text.GetString(), 32, key))
        memcpy(key, kDefaultPluginListKey, 16);
}
