// The configured string bundles, their loaded texts and the user language.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CJvLock.h"

class CJvBundleTable {
public:
    static CJvBundleTable& Instance();

    LPCWSTR Lookup(LPCWSTR key);
    HRESULT SetConfigFile(LPCWSTR bundleName, LPCWSTR file);
    void SetUserLCID(LCID lcid);
    LCID UserLCID();

private:
    typedef std::map<std::wstring, std::wstring> Texts;
    struct Bundle {
        std::wstring configFile;
        LCID loadedFor = 0;          // 0: not loaded
        Texts* texts = nullptr;      // owned by m_tables
    };

    CJvBundleTable() = default;
    void Load(Bundle& bundle, LCID lcid);
    static std::wstring LowerName(LPCWSTR name, size_t len);

    CJvLock m_lock;
    std::map<std::wstring, Bundle> m_bundles;               // by lower-case name
    std::vector<std::unique_ptr<Texts>> m_tables;           // every table ever loaded, kept to the end
    LCID m_userLcid = 0;
};
