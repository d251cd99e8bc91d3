// The one shared state object of an update run: typed settings, the main module, the package, module
// and cancelled-package maps, the state report, and the names of every file the engine keeps.
#pragma once

#include "AUStateReport.h"
#include "ClientInfo.h"
#include "UpdatePkgInfo.h"
#include "UpdateSubModuleInfo.h"

#include "jv/JvData.h"
#include "atl/ComPtr.h"

struct tagMAINMODULEINFO
{
    CString strGUID;         // the G value of the command line; names the module's data folder
    CString strExePath;      // full path of the product executable
    CString strProductName;  // "Nq" or "Gz" once resolved
    int nResolved;           // 1 once exe path and product name were set
    DWORD dwVersion;         // major * 100 + minor
    WORD wSPNum;
    DWORD dwKBNum;
};

typedef CMap<CString, LPCWSTR, tagUPDATESUBMODULEINFO*, tagUPDATESUBMODULEINFO*> CUpdateSubModuleMap;

// How the run was started (the setting "nStartMode", from the switches "MU", "AU", "VU", "RU").
enum StartMode
{
    kStartModeManual = 1,
    kStartModeAutomatic = 2,
    kStartModeVersion = 3,
    kStartModeRestart = 4,  // after an interrupted run: no query, the stored task is resumed
};

// TRUE when both texts are equal (case-sensitive).
BOOL IsSameText(LPCWSTR a, LPCWSTR b);

class CUpdateDataCenter
{
public:
    CUpdateDataCenter();
    virtual ~CUpdateDataCenter();

    // Settings (a key of another type or an absent key reads as the default).
    int GetStartMode() const;
    void SetStartMode(int mode);  // a StartMode; anything else is ignored
    BOOL IsNoQueryStart() const;
    int GetAutoUpdateSetting() const;
    void SetAutoUpdateSetting(int setting);
    BYTE GetUpdateFirst() const;
    void SetUpdateFirst(BYTE flag);
    void GetExitStartUpdateModule(BOOL& exit, int& parameter) const;
    void SetExitStartUpdateModule(BOOL exit, int parameter);
    int GetServerUpdateStrategy() const;
    void SetServerUpdateStrategy(int strategy);
    BOOL IsVersionUpdate() const;
    void SetVersionUpdate(BOOL versionUpdate);
    BYTE GetUpdateFlag() const;
    void SetUpdateFlag(BYTE flag);
    CString GetClientIdentity() const;
    void SetClientIdentity(LPCWSTR identity);
    DWORD GetLanguageId() const;
    void SetLanguageId(DWORD lcid);
    IJvData* GetSettings() const { return m_settings; } // borrowed

    // Main module and product.
    void SetMainModuleGUID(LPCWSTR guid);
    CString GetMainModuleGUID() const { return m_mainModule.strGUID; }
    const tagMAINMODULEINFO& GetMainModuleInfo() const { return m_mainModule; }
    void SetMainModuleVersion(DWORD version, WORD spNum, DWORD kbNum);
    void SetMainModuleProduct(LPCWSTR exePath, LPCWSTR productName, int resolved);
    CString GetProductName() const { return m_mainModule.strProductName; }
    void SetCmdLineProduct(LPCWSTR product) { m_cmdLineProduct = product ? product : L""; }
    CString GetCmdLineProduct() const { return m_cmdLineProduct; }
    void SetPathFlag(LPCWSTR flag) { m_pathFlag = flag ? flag : L""; }
    CString GetPathFlag() const { return m_pathFlag; }

    CAUStateReport& GetStateReport() { return m_report; }
    ClientInfo& GetClientInfo() { return m_clientInfo; }
    DWORD GetStartTick() const { return m_startTick; }
    void SetDependTipShown(BOOL shown) { m_dependTipShown = shown ? 1 : 0; }
    BOOL IsDependTipShown() const { return m_dependTipShown; }

    // Paths. Every path built from a GUID or a file name that came from outside is checked: a GUID
    // must be braced 8-4-4-4-12 hex, a file name a bare name, and the result must lie under the update
    // root; otherwise the path is empty.
    static CString GetUpdateRoot();  // the folder behind "RootUpdate:", with a trailing backslash
    static CString GetQueryUrl();
    static CString GetSelfQueryUrl();
    // Plain HTTP to the update query server (port 443 unless the setting names one) and the path.
    static CString GetServerUrl(LPCWSTR path);
    static CString GetUpdateListDbPath();
    static CString GetStatFilePath();
    CString GetSysInfoDbPath() const;
    CString GetPkgInfoDbPath() const;
    CString GetUpdateTaskDbPath() const;
    CString GetPackageFolder(const tagUPDATEPKGINFO* pkg) const;
    CString GetPkgDownloadPath(const tagUPDATEPKGINFO* pkg) const;
    CString GetPkgInstallPath(const tagUPDATEPKGINFO* pkg) const;
    CString GetPkgEulaPath(const tagUPDATEPKGINFO* pkg) const;
    void DeleteUpdateTaskFile() const;
    void DeleteSysInfoFile() const;

    // AUStat.ini, section "STAT"; every call reads or writes the file.
    int GetStatFlag1() const;
    void SetStatFlag1(int value) const;
    int GetStatFlag2() const;
    void SetStatFlag2(int value) const;
    UINT GetStatFlag3() const;
    void SetStatFlag3(UINT value) const;
    BOOL GetStatFlag4() const;
    void SetStatFlag4(BOOL value) const;
    BOOL CheckNewItemAdd(BOOL remove) const;

    // Packages of the last query answer or of the restored task; the map owns the records.
    void AddPkgInfo(tagUPDATEPKGINFO* pkg);
    tagUPDATEPKGINFO* GetPkgInfo(LPCWSTR guid) const;
    BOOL HasPkgInfo(LPCWSTR guid) const;
    POSITION GetFirstPkgPosition() const;
    tagUPDATEPKGINFO* GetNextPkg(POSITION& pos) const;
    void ClearPkgInfos();
    CUpdatePkgInfoMap& GetPkgMap() { return m_pkgMap; }

    // Installed plug-in modules; the first entry of a GUID stays.
    void AddPluginModule(LPCWSTR guid, int bitId, DWORD version, LPCWSTR pluginName);
    // A module named by a registry key: its version file, alias, BitID and the caller's origin marker.
    void AddRegistryModule(LPCWSTR guid, LPCWSTR verFilePath, LPCWSTR aliasName, int bitId, int source);
    tagUPDATESUBMODULEINFO* GetModuleInfo(LPCWSTR guid) const;
    POSITION GetFirstModulePosition() const;
    tagUPDATESUBMODULEINFO* GetNextModule(POSITION& pos) const;

    // Cancelled packages.
    BOOL IsCancelledPkg(LPCWSTR guid) const;
    void AddCancelledPkg(LPCWSTR guid);
    void LoadCancelledPkgs();
    void SaveCancelledPkgs();
    void ClearCancelledPkgs();
    const CStringList& GetNewCancellations() const { return m_newCancellations; }

private:
    CUpdateDataCenter(const CUpdateDataCenter&) = delete;
    CUpdateDataCenter& operator=(const CUpdateDataCenter&) = delete;

    int GetIntSetting(LPCWSTR key, int defaultValue) const;
    void SetIntSetting(LPCWSTR key, int value);
    CString GetModuleFile(LPCWSTR name) const;
    CString GetPackageFile(const tagUPDATEPKGINFO* pkg, LPCWSTR extension) const;
    int ReadStatFlag(LPCWSTR name) const;

    atl::CComPtr<IJvData> m_settings;
    CMap<CString, LPCWSTR, BYTE, BYTE> m_cancelled;
    CStringList m_newCancellations;
    CUpdatePkgInfoMap m_pkgMap;
    tagMAINMODULEINFO m_mainModule;
    CUpdateSubModuleMap m_moduleMap;
    CAUStateReport m_report;
    ClientInfo m_clientInfo;
    DWORD m_startTick;
    DWORD m_dependTipShown;
    CString m_cmdLineProduct;
    CString m_pathFlag;
};
