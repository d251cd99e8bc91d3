// Writes and removes the registry entries of one COM class:
//   <ProgID>                    = <friendly name>, subkey CLSID = {clsid}
//   <VersionIndependentProgID>  = <friendly name>, subkeys CLSID = {clsid}, CurVer = <ProgID>
//   CLSID\{clsid}               = <friendly name>, named value AppID = <appId>, with subkeys
//       ProgID, VersionIndependentProgID, Programmable (empty), InprocServer32 = <module path> with
//       ThreadingModel, TypeLib = {libid}
// When both ProgIDs are the same text they form one key whose CurVer names the key itself.
// Registration replaces CLSID\{clsid} whole; unregistration removes the ProgID keys and
// CLSID\{clsid} whole and never the CLSID key itself. Keys that are already gone are not an error.
#pragma once
#include <windows.h>

namespace atl {

struct ClassRegEntry {
    const CLSID* clsid;
    LPCWSTR progId;          // null or empty: no ProgID key and no ProgID subkey
    LPCWSTR viProgId;        // null or empty: no version-independent ProgID key or subkey
    LPCWSTR friendlyName;    // null: no default values
    LPCWSTR modulePath;      // null: no InprocServer32 key
    LPCWSTR threadingModel;  // null: no ThreadingModel value
    const GUID* libid;       // null: no TypeLib subkey
    LPCWSTR appId;           // null: no AppID value; empty text writes an empty value
};

class CComRegistrar {
public:
    // root is HKEY_CLASSES_ROOT for real registrations; tests pass a scratch key.
    explicit CComRegistrar(HKEY root = HKEY_CLASSES_ROOT) : m_root(root) {}

    HRESULT Register(const ClassRegEntry& entry) const;
    HRESULT Unregister(const ClassRegEntry& entry) const;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; buffer of at least 39 characters.
    static void GuidToText(REFGUID guid, wchar_t* text);

private:
    HRESULT WriteProgIdKey(LPCWSTR key, const ClassRegEntry& entry, LPCWSTR clsidText, bool curVer) const;
    HKEY m_root;
};

}  // namespace atl
