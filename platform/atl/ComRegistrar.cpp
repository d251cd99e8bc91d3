/*
 * Writes and removes the registry entries of a COM class below the root key m_root. Register
 * writes the ProgID keys first, then deletes and rebuilds the class key under CLSID, and stops at
 * the first step that fails. Unregister deletes the same keys, but carries on past a failure and
 * reports the first one. Registry calls give Win32 codes, which are carried along as LONG and
 * turned into an HRESULT on return. An entry without a clsid is refused by both before the
 * registry is touched.
 */
#include "atl/ComRegistrar.h"

namespace atl {

namespace {

HRESULT FromWin32(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

bool HasText(LPCWSTR text) { return text && *text; }

// Owns one registry key handle and closes it on destruction. Copying is disabled, since two owners
// would close the same handle twice. Create overwrites m_handle without closing it, so call it
// once per object.
class Key {
public:
    Key() : m_handle(nullptr) {}
    ~Key()
    {
        if (m_handle)
            ::RegCloseKey(m_handle);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    LONG Create(HKEY parent, LPCWSTR name)
    {
        return ::RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                 &m_handle, nullptr);
    }
    // value name null: the default value.
    LONG SetText(LPCWSTR valueName, LPCWSTR text)
    {
        // REG_SZ data is counted in bytes with its terminator: "abc" gives (3 + 1) * 2 = 8.
        DWORD bytes = static_cast<DWORD>((::lstrlenW(text) + 1) * sizeof(wchar_t));
        return ::RegSetValueExW(m_handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
    }
    // A subkey whose default value is text.
    LONG SetSubkeyText(LPCWSTR subkey, LPCWSTR text)
    {
        Key child;
        LONG error = child.Create(m_handle, subkey);
        // With null text the subkey is still created, just without a default value; Register uses
        // that for Programmable.
        if (error == ERROR_SUCCESS && text)
            error = child.SetText(nullptr, text);
        return error;
    }
    HKEY Handle() const { return m_handle; }

private:
    HKEY m_handle;
};

// Removes a key with everything below it; a key that is not there counts as removed.
LONG DeleteTree(HKEY parent, LPCWSTR name)
{
    LONG error = ::RegDeleteTreeW(parent, name);
    // RegDeleteTreeW may already have removed the key itself, so not finding it here or in the
    // next call still ends as success.
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND)
        error = ::RegDeleteKeyW(parent, name);
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

}  // namespace

// The result is 38 characters plus the terminator, so text must have room for 39; the callers here
// pass 40.
void CComRegistrar::GuidToText(REFGUID guid, wchar_t* text)
{
    ::wsprintfW(text, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
}

// Writes one ProgID key: the friendly name as default value, a CLSID subkey and, with curVer, a
// CurVer subkey naming entry.progId. The caller must therefore have a progId when it passes
// curVer.
HRESULT CComRegistrar::WriteProgIdKey(LPCWSTR name, const ClassRegEntry& entry, LPCWSTR clsidText,
                                      bool curVer) const
{
    Key key;
    LONG error = key.Create(m_root, name);
    if (error == ERROR_SUCCESS && entry.friendlyName)
        error = key.SetText(nullptr, entry.friendlyName);
    if (error == ERROR_SUCCESS)
        error = key.SetSubkeyText(L"CLSID", clsidText);
    if (error == ERROR_SUCCESS && curVer)
        error = key.SetSubkeyText(L"CurVer", entry.progId);
    return FromWin32(error);
}

HRESULT CComRegistrar::Register(const ClassRegEntry& entry) const
{
    if (!entry.clsid)
        return E_INVALIDARG;
    wchar_t clsidText[40];
    GuidToText(*entry.clsid, clsidText);
    bool hasProgId = HasText(entry.progId);
    bool hasViProgId = HasText(entry.viProgId);
    // Registry key names ignore case, so the comparison does too.
    bool sameKey = hasProgId && hasViProgId && ::lstrcmpiW(entry.progId, entry.viProgId) == 0;

    HRESULT hr = S_OK;
    if (hasProgId)
        hr = WriteProgIdKey(entry.progId, entry, clsidText, sameKey);
    // With progId "App.Doc.1" and viProgId "App.Doc", the first key gets no CurVer and the second
    // gets CurVer "App.Doc.1". If both names are equal, the single key written above already
    // carries CurVer.
    if (SUCCEEDED(hr) && hasViProgId && !sameKey)
        hr = WriteProgIdKey(entry.viProgId, entry, clsidText, hasProgId);
    if (FAILED(hr))
        return hr;

    Key clsidRoot;
    LONG error = clsidRoot.Create(m_root, L"CLSID");
    if (error != ERROR_SUCCESS)
        return FromWin32(error);
    // The class key is replaced whole, so nothing of an older registration survives.
    error = DeleteTree(clsidRoot.Handle(), clsidText);
    if (error != ERROR_SUCCESS)
        return FromWin32(error);
    Key classKey;
    error = classKey.Create(clsidRoot.Handle(), clsidText);
    if (error == ERROR_SUCCESS && entry.friendlyName)
        error = classKey.SetText(nullptr, entry.friendlyName);
    if (error == ERROR_SUCCESS && hasProgId)
        error = classKey.SetSubkeyText(L"ProgID", entry.progId);
    if (error == ERROR_SUCCESS && hasViProgId)
        error = classKey.SetSubkeyText(L"VersionIndependentProgID", entry.viProgId);
    if (error == ERROR_SUCCESS)
        error = classKey.SetSubkeyText(L"Programmable", nullptr);
    // Without a module path there is no InprocServer32 key, and the threading model is then not
    // written either.
    if (error == ERROR_SUCCESS && entry.modulePath) {
        Key server;
        error = server.Create(classKey.Handle(), L"InprocServer32");
        if (error == ERROR_SUCCESS)
            error = server.SetText(nullptr, entry.modulePath);
        if (error == ERROR_SUCCESS && entry.threadingModel)
            error = server.SetText(L"ThreadingModel", entry.threadingModel);
    }
    if (error == ERROR_SUCCESS && entry.appId)
        error = classKey.SetText(L"AppID", entry.appId);
    if (error == ERROR_SUCCESS && entry.libid) {
        wchar_t libidText[40];
        GuidToText(*entry.libid, libidText);
        error = classKey.SetSubkeyText(L"TypeLib", libidText);
    }
    return FromWin32(error);
}

HRESULT CComRegistrar::Unregister(const ClassRegEntry& entry) const
{
    if (!entry.clsid)
        return E_INVALIDARG;
    wchar_t clsidText[40];
    GuidToText(*entry.clsid, clsidText);
    // Keeps the earliest error while the remaining deletions are still tried.
    LONG first = ERROR_SUCCESS;
    if (HasText(entry.progId))
        first = DeleteTree(m_root, entry.progId);
    if (HasText(entry.viProgId)) {
        LONG error = DeleteTree(m_root, entry.viProgId);
        if (first == ERROR_SUCCESS)
            first = error;
    }
    HKEY clsidRoot;
    // Opened rather than created, so that unregistering never adds a CLSID key. If there is none,
    // the class key is already gone and that counts as success.
    LONG error = ::RegOpenKeyExW(m_root, L"CLSID", 0, KEY_READ | KEY_WRITE, &clsidRoot);
    if (error == ERROR_SUCCESS) {
        error = DeleteTree(clsidRoot, clsidText);
        ::RegCloseKey(clsidRoot);
    } else if (error == ERROR_FILE_NOT_FOUND) {
        error = ERROR_SUCCESS;
    }
    if (first == ERROR_SUCCESS)
        first = error;
    return FromWin32(first);
}

}  // namespace atl
