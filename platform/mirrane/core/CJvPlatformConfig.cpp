/*
 * Reads an XML file into the platform core's configuration and turns its entries into settings.
 * Load parses into a temporary object, replaces the core's configuration on success and mounts the
 * file systems listed there. ApplyCoreConfig works later from that stored configuration, so it
 * needs a successful Load first, and it finds the file's folder under a key that Load added.
 */
#include "CJvPlatformConfig.h"

#include "atl/ComPtr.h"

#include <string>

#include "jv/JvXml.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvLog.h"
#include "mirrane/JvStringBundle.h"

namespace {

// The key under which the configuration keeps the folder of its file, for relative paths.
const wchar_t kBaseKey[] = L"#folder";

// A null node, a missing value and an empty value all come back as an empty string, so callers
// need only one test.
std::wstring Text(IJvDataRead* node, LPCWSTR name)
{
    LPCWSTR text = nullptr;
    int len = 0;
    if (node && SUCCEEDED(node->GetStringRef(name, &text, &len)) && text) return std::wstring(text, (size_t)len);
    return std::wstring();
}

bool Flag(IJvDataRead* node, LPCWSTR name)
{
    std::wstring v = Text(node, name);
    // The match is exact and case-sensitive: "True" counts as false.
    return v == L"1" || v == L"true" || v == L"yes";
}

// A path of the configuration: as written when absolute or under a root, else below the file's folder.
std::wstring Relative(const std::wstring& base, const std::wstring& path)
{
    if (path.empty()) return base;
    if (path.find(L':') != std::wstring::npos || path[0] == L'\\' || path[0] == L'/') return path;
    if (path == L".") return base;
    return base + path;
}

// Calls fn(node) for each node of the array under name.
template <typename Fn>
void ForEach(IJvData* config, LPCWSTR name, Fn fn)
{
    atl::CComPtr<IJvArray> items;
    // An absent array counts as an empty one, so each section of the file is optional.
    if (FAILED(config->GetArray(name, &items)) || !items) return;
    int count = items->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> item;
        if (SUCCEEDED(items->GetData(i, &item)) && item) fn(item);
    }
}

atl::CComPtr<IJvData> PlatformConfig()
{
    atl::CComPtr<IJvCore> core;
    if (FAILED(Util::Core::GetPlatformCore(&core))) return nullptr;
    atl::CComPtr<IJvData> config;
    core->GetConfig(&config);
    return config;
}

} // namespace

BOOL CJvPlatformConfig::Load(LPCWSTR configFile)
{
    if (!configFile || !*configFile) return FALSE;
    atl::CComPtr<IJvData> config = PlatformConfig();
    if (!config) return FALSE;
    atl::CComPtr<IJvData> loaded;
    BOOL ok = FALSE;
    if (SUCCEEDED(Util::Data::CreateJvData(&loaded))) {
        CJvStringW error;
        ok = Util::Convert::ConvertXMLToJvData(configFile, error, loaded, L"platform");
    }
    if (ok) {
        std::wstring file(configFile);
        size_t cut = file.find_last_of(L"\\/:");
        std::wstring base = cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
        // The folder is stored before the copy so that it reaches the core's configuration with
        // the other values.
        loaded->PutString(kBaseKey, base.c_str());
        // The old entries are cleared only after the file has been parsed, so a failed load leaves
        // the previous configuration in place.
        config->RemoveAll();
        loaded->CopyTo(config);
        ForEach(config, L"filesystem", [&](IJvData* fs) {
            std::wstring root = Text(fs, L"root");
            // An entry without a root name is skipped; the remaining entries are still mounted.
            if (root.empty()) return;
            FS::AddFileSystem(FILESYSTEM_NATIVE, Relative(base, Text(fs, L"path")).c_str(), root.c_str(),
                              Flag(fs, L"readonly"), 0, 1);
        });
    }
    return ok;
}

BOOL CJvPlatformConfig::ApplyCoreConfig()
{
    atl::CComPtr<IJvData> config = PlatformConfig();
    if (!config) return FALSE;
    // An empty configuration means there is nothing to apply and is reported as FALSE.
    if (config->GetCount() == 0) return FALSE;
    std::wstring base = Text(config, kBaseKey);
    ForEach(config, L"log", [&](IJvData* log) {
        std::wstring folder = Text(log, L"folder");
        if (!folder.empty()) JvLog::SetLogDirectory(Relative(base, folder).c_str());
        int level = 0;
        // Without a level entry the current maximum level is left as it is.
        if (SUCCEEDED(log->GetInt(L"level", &level))) JvLog::SetMaxLevel(level);
    });
    ForEach(config, L"bundle", [&](IJvData* bundle) {
        std::wstring file = Text(bundle, L"file");
        if (!file.empty()) JvI18N::SetConfigFile(Text(bundle, L"name").c_str(), Relative(base, file).c_str());
        DWORD lcid = 0;
        // A missing or zero lcid leaves the user language unchanged.
        if (SUCCEEDED(bundle->GetDWORD(L"lcid", &lcid)) && lcid) JvI18N::SetUserLCID((LCID)lcid);
    });
    return TRUE;
}
