// The installed plug-ins: reads the enciphered plug-in list "pluginlist.db" (written by other
// programs, only read here) and hands its usable entries to the data centre's module map.
#pragma once

#include "EngineMfc.h"

#include "atl/ComPtr.h"
#include "jv/JvData.h"

class CUpdateDataCenter;

class CModuleHelper
{
public:
    static constexpr DWORD kMinFileBytes = 3;
    static constexpr DWORD kMaxFileBytes = 0xEFFFFF;
    static constexpr int kMaxBitId = 2047;

    CModuleHelper();
    virtual ~CModuleHelper();

    // TRUE when the file was opened, passed its header and size checks and was read; the held list is
    // then the deciphered array, or none when it did not decipher or decode. FALSE otherwise (the held
    // list is then empty).
    BOOL ReadPluginList(const CString& path);
    // Each entry with a version, a name and a bit id of 1 to 2047 goes to the module map.
    void AddPluginModules(CUpdateDataCenter* dataCenter) const;
    // Borrowed; null when no list is held.
    IJvArray* GetPluginList() const { return m_list; }

private:
    CModuleHelper(const CModuleHelper&) = delete;
    CModuleHelper& operator=(const CModuleHelper&) = delete;

    atl::CComPtr<IJvArray> m_list;
};
