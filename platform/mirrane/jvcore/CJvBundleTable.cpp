/*
 * Answers text lookups of the form "bundle:key" from XML files, in the user's language.
 * SetConfigFile only records a path; the first Lookup in that bundle runs Load, which picks a
 * language file from the configuration and fills a new table through AddStrings. A changed
 * language or configuration file makes the next Lookup load again. One lock guards the bundles,
 * the tables and the language, and is held during loading. Texts are returned as raw pointers into
 * tables that are kept, so they outlive a reload.
 */
#include "CJvBundleTable.h"

#include <objbase.h>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "jv/JvXml.h"

namespace {

const wchar_t kDefaultBundle[] = L"platform";

// The platform bundle's own texts: answered when the configured bundle has none for the key (or no
// bundle is configured), so the framework's standard captions never come out empty.
const struct {
    LPCWSTR key;
    LPCWSTR text;
} kPlatformDefaults[] = {
    {L"SYS_MESSAGEBOX_OK", L"OK"},
    {L"SYS_MESSAGEBOX_CANCEL", L"Cancel"},
    {L"SYS_MESSAGEBOX_ABORT", L"Abort"},
    {L"SYS_MESSAGEBOX_RETRY", L"Retry"},
    {L"SYS_MESSAGEBOX_IGNORE", L"Ignore"},
    {L"SYS_MESSAGEBOX_YES", L"Yes"},
    {L"SYS_MESSAGEBOX_NO", L"No"},
    {L"SYS_MESSAGEBOX_CONTINUE", L"Continue"},
    {L"SYS_MESSAGEBOX_HELP", L"Help"},
    {L"LoginPanel_CapslockOpen", L"Caps Lock is on"},
    {L"IE_RetryText", L"The page could not be shown. %REFRESH%"},
    {L"IE_Refresh", L"Try again"},
};

// Only the platform bundle has built-in texts; other bundles get null here. Keys are compared with
// case.
LPCWSTR PlatformDefault(const std::wstring& bundle, LPCWSTR key)
{
    if (bundle != kDefaultBundle) return nullptr;
    for (const auto& entry : kPlatformDefaults)
        if (wcscmp(entry.key, key) == 0) return entry.text;
    return nullptr;
}

std::wstring ReadString(IJvDataRead* node, LPCWSTR name)
{
    LPCWSTR text = nullptr;
    int len = 0;
    if (node && SUCCEEDED(node->GetStringRef(name, &text, &len)) && text) return std::wstring(text, (size_t)len);
    return std::wstring();
}

// Reads a decimal or 0x-prefixed number, so "1031" and "0x0407" both give 1031. Leading spaces are
// skipped and a space after the digits ends the number. Empty text, a foreign character or a value
// above 32 bits fails and leaves *pValue alone.
bool ParseNumber(const std::wstring& text, DWORD* pValue)
{
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    int base = 10;
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        wchar_t ch = text[i];
        int d;
        if (ch >= L'0' && ch <= L'9') d = ch - L'0';
        else if (base == 16 && ch >= L'a' && ch <= L'f') d = ch - L'a' + 10;
        else if (base == 16 && ch >= L'A' && ch <= L'F') d = ch - L'A' + 10;
        else if (ch == L' ') break;
        else return false;
        v = v * base + d;
        // Checked after each digit, so v stays far below the 64-bit limit at the next
        // multiplication.
        if (v > 0xFFFFFFFFull) return false;
    }
    *pValue = (DWORD)v;
    return true;
}

// The folder part of a path, with its separator (or the root with its colon), for relative file names.
std::wstring FolderOf(const std::wstring& path)
{
    size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

bool IsAbsoluteOrRooted(const std::wstring& file)
{
    if (file.size() >= 2 && (file[0] == L'\\' || file[0] == L'/')) return true;
    return file.find(L':') != std::wstring::npos;  // a drive or a root of the file system
}

// COM for MSXML on threads that have not started it themselves.
class ComScope {
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    // CoInitializeEx fails when the thread already runs in another apartment model; that call must
    // not be balanced, while S_FALSE must be.
    ~ComScope() {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }

private:
    HRESULT m_hr;
};

// Returns null when the tree cannot be created or the file cannot be converted; the error text is
// dropped, so callers just go on without that file.
atl::CComPtr<IJvData> LoadTree(const std::wstring& path, LPCWSTR rootName)
{
    atl::CComPtr<IJvData> tree;
    if (FAILED(Util::Data::CreateJvData(&tree))) return nullptr;
    CJvStringW error;
    if (!Util::Convert::ConvertXMLToJvData(path.c_str(), error, tree, rootName)) return nullptr;
    return tree;
}

// Adds the strings of one strings file; keys already present keep their text.
void AddStrings(const std::wstring& path, std::map<std::wstring, std::wstring>& texts)
{
    atl::CComPtr<IJvData> tree = LoadTree(path, L"StringBundle");
    if (!tree) return;
    atl::CComPtr<IJvArray> items;
    if (SUCCEEDED(tree->GetArray(L"String", &items)) && items) {
        int count = items->GetCount();
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IJvData> item;
            if (FAILED(items->GetData(i, &item)) || !item) continue;
            std::wstring key = ReadString(item, L"key");
            if (!key.empty()) {
                DWORD type = 0;
                // GetType serves as a test for the value member; the element's own text is read
                // only when that call fails.
                std::wstring text = SUCCEEDED(item->GetType(L"value", &type)) ? ReadString(item, L"value")
                                                                              : ReadString(item, L"#text");
                // emplace does not overwrite, so the first of two equal keys wins, both within a
                // file and across files.
                texts.emplace(key, text);
            }
        }
    }
}

} // namespace

CJvBundleTable& CJvBundleTable::Instance()
{
    static CJvBundleTable table;
    return table;
}

std::wstring CJvBundleTable::LowerName(LPCWSTR name, size_t len)
{
    std::wstring text(name, len);
    if (!text.empty()) CharLowerBuffW(&text[0], (DWORD)text.size());
    return text;
}

HRESULT CJvBundleTable::SetConfigFile(LPCWSTR bundleName, LPCWSTR file)
{
    std::wstring name = LowerName(bundleName ? bundleName : L"", bundleName ? wcslen(bundleName) : 0);
    // Lookup splits its key at the first colon, so a bundle name holding one could not be reached.
    if (name.find(L':') != std::wstring::npos) return E_INVALIDARG;
    if (name.empty()) name = kDefaultBundle;
    CJvLock::Holder hold(m_lock);
    if (!file || !*file) {
        // Without a configuration the platform bundle falls back to its built-in texts, and other
        // bundles answer null.
        m_bundles.erase(name);
        return S_OK;
    }
    Bundle& bundle = m_bundles[name];
    bundle.configFile = file;
    // Forces the next Lookup to load, even when the same path is set again. The old table stays in
    // m_tables for pointers already handed out.
    bundle.loadedFor = 0;
    bundle.texts = nullptr;
    return S_OK;
}

void CJvBundleTable::SetUserLCID(LCID lcid)
{
    CJvLock::Holder hold(m_lock);
    // Nothing is loaded here: Lookup notices the difference from loadedFor. Zero goes back to the
    // Windows user default.
    m_userLcid = lcid;
}

LCID CJvBundleTable::UserLCID()
{
    CJvLock::Holder hold(m_lock);
    return m_userLcid ? m_userLcid : GetUserDefaultLCID();
}

void CJvBundleTable::Load(Bundle& bundle, LCID lcid)
{
    std::unique_ptr<Texts> texts(new Texts());
    // Declared before the trees so that they are released before COM is uninitialized.
    ComScope com;
    atl::CComPtr<IJvData> config = LoadTree(bundle.configFile, L"I18N");
    if (config) {
        std::wstring folder = FolderOf(bundle.configFile);
        DWORD defaultLcid = 0;
        bool hasDefault = ParseNumber(ReadString(config, L"default"), &defaultLcid);

        std::wstring chosen, fallback, first, samePrimary;
        atl::CComPtr<IJvArray> languages;
        if (SUCCEEDED(config->GetArray(L"Language", &languages)) && languages) {
            int count = languages->GetCount();
            for (int i = 0; i < count; ++i) {
                atl::CComPtr<IJvData> lang;
                if (FAILED(languages->GetData(i, &lang)) || !lang) continue;
                DWORD id = 0;
                std::wstring file = ReadString(lang, L"file");
                if (!file.empty() && ParseNumber(ReadString(lang, L"lcid"), &id)) {
                    if (!IsAbsoluteOrRooted(file)) file = folder + file;
                    if (first.empty()) first = file;
                    if (chosen.empty() && id == lcid) chosen = file;
                    // Compares the language without its region: 0x0C07 and 0x0407 both have the
                    // primary language 0x07, so an Austrian German user gets a German file.
                    if (samePrimary.empty() && PRIMARYLANGID(LANGIDFROMLCID(id)) == PRIMARYLANGID(LANGIDFROMLCID(lcid)))
                        samePrimary = file;
                    if (fallback.empty() && hasDefault && id == defaultLcid) fallback = file;
                }
            }
        }
        // Order of preference: exact LCID, same primary language, configured default, first usable
        // entry.
        if (chosen.empty()) chosen = samePrimary;
        if (chosen.empty()) chosen = fallback;
        if (chosen.empty()) chosen = first;
        if (!chosen.empty()) AddStrings(chosen, *texts);
        // The default language is added second and so only fills in keys the chosen file lacks.
        if (!fallback.empty() && fallback != chosen) AddStrings(fallback, *texts);
    }
    // Taken before the move below, which passes on ownership but leaves the map at the same
    // address. A failed load also stores its empty table, so the file is not tried again on every
    // Lookup.
    bundle.texts = texts.get();
    bundle.loadedFor = lcid;
    m_tables.push_back(std::move(texts));
}

LPCWSTR CJvBundleTable::Lookup(LPCWSTR key)
{
    if (!key) return nullptr;
    LPCWSTR colon = wcschr(key, L':');
    // "Login:TITLE" gives bundle "login" and entry "TITLE"; a key without a colon, or starting
    // with one, goes to the platform bundle. Only the bundle name is lowered.
    std::wstring name = colon ? LowerName(key, (size_t)(colon - key)) : std::wstring();
    LPCWSTR entry = colon ? colon + 1 : key;
    if (name.empty()) name = kDefaultBundle;

    CJvLock::Holder hold(m_lock);
    auto it = m_bundles.find(name);
    if (it == m_bundles.end()) return PlatformDefault(name, entry);
    Bundle& bundle = it->second;
    LCID lcid = m_userLcid ? m_userLcid : GetUserDefaultLCID();
    if (bundle.loadedFor != lcid || !bundle.texts) Load(bundle, lcid);
    auto found = bundle.texts->find(entry);
    return found == bundle.texts->end() ? PlatformDefault(name, entry) : found->second.c_str();
}
