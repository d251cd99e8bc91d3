/*
 * Holds the shared state of an update run: settings in a key-value store, the main module's
 * identity, and maps of packages, submodules and cancelled packages. Folder and file paths are
 * derived from the update root and the GUIDs on each call, and come back empty when a part fails
 * its check. The STAT flags bypass the store and go straight to AUStat.ini, so they outlast the
 * process. Cancellations are loaded from sysinfo.db into a lookup map, while new ones also wait in
 * a list until SaveCancelledPkgs writes them. The package and module maps own their records.
 */
#include "UpdateDataCenter.h"

#include "DBOperation.h"
#include "EngineSettings.h"
#include "FileUtil.h"
#include "SysInfoIO.h"

#include "mirrane/JvFileSystem.h"

namespace {

const wchar_t kStartMode[] = L"nStartMode";
const wchar_t kAutoUpdateSetting[] = L"nAutoUpdateSetting";
const wchar_t kUpdateFirst[] = L"nUpdateFirst";
const wchar_t kExitStartUpdateModule[] = L"bExitStartUpdateModule";
const wchar_t kStartParameter[] = L"nStartParameter";
const wchar_t kServerUpdateStrategy[] = L"nServerUpdateStrategy";
const wchar_t kVersionUpdate[] = L"bVersionUpdate";
const wchar_t kUpdateFlag[] = L"cUpdateFlag";
const wchar_t kClientIdentity[] = L"strClientIdentity";
const wchar_t kLanguageId[] = L"dwVormelLanId";

const wchar_t kStatSection[] = L"STAT";

bool IsPackageType3Or4(const tagUPDATEPKGINFO* pkg)
{
    return pkg->cPACKAGE_TYPE == 3 || pkg->cPACKAGE_TYPE == 4;
}

}  // namespace

// Null counts as empty text, so null and L"" are the same; the comparison is case-sensitive.
BOOL IsSameText(LPCWSTR a, LPCWSTR b)
{
    return wcscmp(a ? a : L"", b ? b : L"") == 0;
}

CUpdateDataCenter::CUpdateDataCenter() : m_startTick(GetTickCount()), m_dependTipShown(0)
{
    // If the store cannot be created the object still works: the setters test the pointer and then
    // store nothing.
    if (FAILED(Util::Data::CreateJvData(&m_settings)))
        m_settings.Release();
    if (m_settings)
    {
        m_settings->PutBOOL(kExitStartUpdateModule, FALSE);
        // A fresh store answers -1 for the start parameter; the 0 in GetExitStartUpdateModule is
        // the fallback for a value that cannot be read.
        m_settings->PutInt(kStartParameter, -1);
        m_settings->PutInt(kStartMode, kStartModeManual);
        m_settings->PutString(kClientIdentity, L"unknown");
        m_settings->PutInt(kAutoUpdateSetting, 0);
        m_settings->PutInt(kServerUpdateStrategy, 0);
        m_settings->PutBOOL(kVersionUpdate, TRUE);
        m_settings->PutChar(kUpdateFlag, 0);
    }
    m_mainModule.nResolved = 0;
    m_mainModule.dwVersion = 0;
    m_mainModule.wSPNum = 0;
    m_mainModule.dwKBNum = 0;
}

CUpdateDataCenter::~CUpdateDataCenter()
{
    m_newCancellations.RemoveAll();
    m_cancelled.RemoveAll();
    DeletePkgInfos(m_pkgMap);
    // The map holds plain pointers and RemoveAll frees only its own entries, so each record is
    // deleted first. GetNextAssoc has already moved the position on by then, and the entry itself
    // stays until the end.
    POSITION pos = m_moduleMap.GetStartPosition();
    while (pos)
    {
        CString key;
        tagUPDATESUBMODULEINFO* module = nullptr;
        m_moduleMap.GetNextAssoc(pos, key, module);
        delete module;
    }
    m_moduleMap.RemoveAll();
}

// Settings

int CUpdateDataCenter::GetIntSetting(LPCWSTR key, int defaultValue) const
{
    int value = 0;
    return GetDataInt(m_settings, key, value) ? value : defaultValue;
}

void CUpdateDataCenter::SetIntSetting(LPCWSTR key, int value)
{
    if (m_settings)
        m_settings->PutInt(key, value);
}

int CUpdateDataCenter::GetStartMode() const { return GetIntSetting(kStartMode, 0); }

void CUpdateDataCenter::SetStartMode(int mode)
{
    // A mode outside the range is ignored and the earlier one stays. The test relies on manual
    // being the lowest and restart the highest value.
    if (mode >= kStartModeManual && mode <= kStartModeRestart)
        SetIntSetting(kStartMode, mode);
}

BOOL CUpdateDataCenter::IsNoQueryStart() const { return GetStartMode() == kStartModeRestart; }

int CUpdateDataCenter::GetAutoUpdateSetting() const { return GetIntSetting(kAutoUpdateSetting, 0); }
void CUpdateDataCenter::SetAutoUpdateSetting(int setting) { SetIntSetting(kAutoUpdateSetting, setting); }

BYTE CUpdateDataCenter::GetUpdateFirst() const { return BYTE(GetIntSetting(kUpdateFirst, 0)); }
void CUpdateDataCenter::SetUpdateFirst(BYTE flag) { SetIntSetting(kUpdateFirst, flag); }

void CUpdateDataCenter::GetExitStartUpdateModule(BOOL& exit, int& parameter) const
{
    exit = 0;
    parameter = 0;
    BOOL stored = 0;
    if (GetDataBool(m_settings, kExitStartUpdateModule, stored))
        exit = stored;
    parameter = GetIntSetting(kStartParameter, 0);
}

void CUpdateDataCenter::SetExitStartUpdateModule(BOOL exit, int parameter)
{
    if (!m_settings)
        return;
    m_settings->PutBOOL(kExitStartUpdateModule, exit);
    m_settings->PutInt(kStartParameter, parameter);
}

int CUpdateDataCenter::GetServerUpdateStrategy() const { return GetIntSetting(kServerUpdateStrategy, 0); }
void CUpdateDataCenter::SetServerUpdateStrategy(int strategy) { SetIntSetting(kServerUpdateStrategy, strategy); }

BOOL CUpdateDataCenter::IsVersionUpdate() const
{
    // An unreadable value counts as TRUE, the same as the constructor's default.
    BOOL value = TRUE;
    return GetDataBool(m_settings, kVersionUpdate, value) ? value : TRUE;
}

void CUpdateDataCenter::SetVersionUpdate(BOOL versionUpdate)
{
    if (m_settings)
        m_settings->PutBOOL(kVersionUpdate, versionUpdate);
}

BYTE CUpdateDataCenter::GetUpdateFlag() const
{
    BYTE value = 0;
    return GetDataChar(m_settings, kUpdateFlag, value) ? value : 0;
}

void CUpdateDataCenter::SetUpdateFlag(BYTE flag)
{
    if (m_settings)
        m_settings->PutChar(kUpdateFlag, char(flag));
}

CString CUpdateDataCenter::GetClientIdentity() const
{
    CString value;
    return GetDataString(m_settings, kClientIdentity, value) ? value : CString(L"unknown");
}

void CUpdateDataCenter::SetClientIdentity(LPCWSTR identity)
{
    // Null is stored as empty text, not as "unknown"; that word is the constructor's default and
    // the getter's fallback for a value that cannot be read.
    if (m_settings)
        m_settings->PutString(kClientIdentity, identity ? identity : L"");
}

DWORD CUpdateDataCenter::GetLanguageId() const
{
    DWORD value = 0;
    return GetDataDWord(m_settings, kLanguageId, value) ? value : 0;
}

void CUpdateDataCenter::SetLanguageId(DWORD lcid)
{
    if (m_settings)
        m_settings->PutDWORD(kLanguageId, lcid);
}

// Main module

void CUpdateDataCenter::SetMainModuleGUID(LPCWSTR guid) { m_mainModule.strGUID = guid ? guid : L""; }

void CUpdateDataCenter::SetMainModuleVersion(DWORD version, WORD spNum, DWORD kbNum)
{
    m_mainModule.dwVersion = version;
    m_mainModule.wSPNum = spNum;
    m_mainModule.dwKBNum = kbNum;
}

void CUpdateDataCenter::SetMainModuleProduct(LPCWSTR exePath, LPCWSTR productName, int resolved)
{
    m_mainModule.strExePath = exePath ? exePath : L"";
    m_mainModule.strProductName = productName ? productName : L"";
    m_mainModule.nResolved = resolved;
}

// Paths

CString CUpdateDataCenter::GetUpdateRoot()
{
    // The named directory comes first and the helper's folder is the fallback. Callers append file
    // and folder names without a separator, so the root has to end with a backslash.
    CString root(FS::GetFileSystemDirectory(L"RootUpdate:").GetString());
    if (root.IsEmpty())
        root = GetUpdateRootDirectory();
    return root;
}

CString CUpdateDataCenter::GetServerUrl(LPCWSTR path)
{
    CString server = CEngineSettings::GetQueryServer();
    // A server setting with its own port is a test or staging server; the shipped one uses 443.
    if (server.Find(L':') < 0)
        server += L":443";
    return L"http://" + server + path;
}

CString CUpdateDataCenter::GetQueryUrl() { return GetServerUrl(L"/QueryModuleUpdate"); }

CString CUpdateDataCenter::GetSelfQueryUrl() { return GetServerUrl(L"/QueryUpdateUpdate"); }

CString CUpdateDataCenter::GetUpdateListDbPath() { return GetUpdateRoot() + L"updatelist.db"; }

CString CUpdateDataCenter::GetStatFilePath() { return GetUpdateRoot() + L"AUStat.ini"; }

CString CUpdateDataCenter::GetModuleFile(LPCWSTR name) const
{
    // The GUID becomes a folder name, so text of another form yields no path. Until
    // SetMainModuleGUID has been given a braced GUID, the three database paths below are therefore
    // empty, and callers have to expect that.
    if (!IsBracedGuid(m_mainModule.strGUID))
        return CString();
    const CString root = GetUpdateRoot();
    CString path = root + m_mainModule.strGUID + L"\\" + name;
    // The joined path is checked once more as a whole, so that a result outside the update root is
    // given up rather than returned.
    return IsPathInsideFolder(path, root) ? path : CString();
}

CString CUpdateDataCenter::GetSysInfoDbPath() const { return GetModuleFile(L"sysinfo.db"); }
CString CUpdateDataCenter::GetPkgInfoDbPath() const { return GetModuleFile(L"pkginfo.db"); }
CString CUpdateDataCenter::GetUpdateTaskDbPath() const { return GetModuleFile(L"updatetask.db"); }

CString CUpdateDataCenter::GetPackageFolder(const tagUPDATEPKGINFO* pkg) const
{
    // Same rule as for the main module, here with the package's own GUID. The folder returned ends
    // with a backslash, which GetPackageFile and GetPkgEulaPath rely on when they append a name.
    if (!pkg || !IsBracedGuid(pkg->strPACKAGE_GUID))
        return CString();
    const CString root = GetUpdateRoot();
    CString folder = root + pkg->strPACKAGE_GUID + L"\\";
    return IsPathInsideFolder(folder, root) ? folder : CString();
}

CString CUpdateDataCenter::GetPackageFile(const tagUPDATEPKGINFO* pkg, LPCWSTR extension) const
{
    CString folder = GetPackageFolder(pkg);
    if (folder.IsEmpty())
        return CString();
    // The file name comes from the package record and must be a bare name, without a path of its
    // own.
    CString name = pkg->strPACKAGE_FILENAME;
    if (!IsBareFileName(name))
        return CString();
    // Types 3 and 4 keep their name as it is, so their download and install paths are the same
    // file. For other types a name "setup" becomes "setup.zip" for the download and "setup.exe"
    // for the install.
    if (!IsPackageType3Or4(pkg))
        name += extension;
    // Checked again because the extension has changed the name that will be used.
    if (!IsBareFileName(name))
        return CString();
    CString path = folder + name;
    return IsPathInsideFolder(path, folder) ? path : CString();
}

CString CUpdateDataCenter::GetPkgDownloadPath(const tagUPDATEPKGINFO* pkg) const { return GetPackageFile(pkg, L".zip"); }
CString CUpdateDataCenter::GetPkgInstallPath(const tagUPDATEPKGINFO* pkg) const { return GetPackageFile(pkg, L".exe"); }

CString CUpdateDataCenter::GetPkgEulaPath(const tagUPDATEPKGINFO* pkg) const
{
    CString folder = GetPackageFolder(pkg);
    return folder.IsEmpty() ? CString() : folder + L"Eula.txt";
}

void CUpdateDataCenter::DeleteUpdateTaskFile() const
{
    CString path = GetUpdateTaskDbPath();
    if (!path.IsEmpty() && IsFileReadable(path))
        DeleteFileW(path);
}

void CUpdateDataCenter::DeleteSysInfoFile() const
{
    CString path = GetSysInfoDbPath();
    if (!path.IsEmpty() && IsFileReadable(path))
        DeleteFileW(path);
}

// AUStat.ini

int CUpdateDataCenter::ReadStatFlag(LPCWSTR name) const
{
    const CString path = GetStatFilePath();
    // The default -1 marks a missing key, which is then created with 0, so even a read can write
    // the file. A stored -1 cannot be told from a missing key and is replaced by 0 too.
    int value = int(GetPrivateProfileIntW(kStatSection, name, -1, path));
    if (value == -1)
    {
        EnsureFolders(path);
        WritePrivateProfileStringW(kStatSection, name, L"0", path);
        return 0;
    }
    return value;
}

static void WriteStatValue(LPCWSTR name, const CString& text)
{
    // On a first run the update root may not exist yet.
    const CString path = CUpdateDataCenter::GetStatFilePath();
    EnsureFolders(path);
    WritePrivateProfileStringW(kStatSection, name, text, path);
}

int CUpdateDataCenter::GetStatFlag1() const { return ReadStatFlag(L"Flag1"); }
int CUpdateDataCenter::GetStatFlag2() const { return ReadStatFlag(L"Flag2"); }
UINT CUpdateDataCenter::GetStatFlag3() const { return UINT(ReadStatFlag(L"Flag3")); }

void CUpdateDataCenter::SetStatFlag1(int value) const
{
    CString text;
    text.Format(L"%d", value);
    WriteStatValue(L"Flag1", text);
}

void CUpdateDataCenter::SetStatFlag2(int value) const
{
    CString text;
    text.Format(L"%d", value);
    WriteStatValue(L"Flag2", text);
}

void CUpdateDataCenter::SetStatFlag3(UINT value) const
{
    CString text;
    text.Format(L"%u", value);
    WriteStatValue(L"Flag3", text);
}

BOOL CUpdateDataCenter::GetStatFlag4() const
{
    // Unlike ReadStatFlag, this leaves a missing key missing and just answers FALSE.
    return GetPrivateProfileIntW(kStatSection, L"Flag4", 0, GetStatFilePath()) != 0;
}

void CUpdateDataCenter::SetStatFlag4(BOOL value) const { WriteStatValue(L"Flag4", CString(value ? L"1" : L"0")); }

BOOL CUpdateDataCenter::CheckNewItemAdd(BOOL remove) const
{
    const CString path = GetStatFilePath();
    // Only the value 1 counts as set; a missing key or another number gives FALSE and is left in
    // the file.
    if (GetPrivateProfileIntW(kStatSection, L"NewItemAdd", 0, path) != 1)
        return FALSE;
    // A null value deletes the key, so a call with remove set uses the mark up: the first call
    // returns TRUE, the next one FALSE.
    if (remove)
        WritePrivateProfileStringW(kStatSection, L"NewItemAdd", nullptr, path);
    return TRUE;
}

// Package map

void CUpdateDataCenter::AddPkgInfo(tagUPDATEPKGINFO* pkg)
{
    // The map takes ownership, so the record must come from new and the caller must not delete it.
    if (!pkg)
        return;
    tagUPDATEPKGINFO* earlier = nullptr;
    // Adding the same record twice must not delete it, hence the pointer comparison. A different
    // record under the same GUID is destroyed here, and pointers to it obtained earlier become
    // invalid.
    if (m_pkgMap.Lookup(pkg->strPACKAGE_GUID, earlier) && earlier != pkg)
        delete earlier;  // the map owns its records; a replaced one must not leak
    m_pkgMap.SetAt(pkg->strPACKAGE_GUID, pkg);
}

tagUPDATEPKGINFO* CUpdateDataCenter::GetPkgInfo(LPCWSTR guid) const
{
    tagUPDATEPKGINFO* pkg = nullptr;
    // Null is looked up as empty text. The record still belongs to the map and is valid until it
    // is replaced or the map is cleared.
    return m_pkgMap.Lookup(guid ? guid : L"", pkg) ? pkg : nullptr;
}

BOOL CUpdateDataCenter::HasPkgInfo(LPCWSTR guid) const { return GetPkgInfo(guid) != nullptr; }

POSITION CUpdateDataCenter::GetFirstPkgPosition() const { return m_pkgMap.GetStartPosition(); }

tagUPDATEPKGINFO* CUpdateDataCenter::GetNextPkg(POSITION& pos) const
{
    if (!pos)
        return nullptr;
    CString key;
    tagUPDATEPKGINFO* pkg = nullptr;
    // Moves the position on and sets it to null after the last entry, which ends the caller's
    // loop.
    m_pkgMap.GetNextAssoc(pos, key, pkg);
    return pkg;
}

void CUpdateDataCenter::ClearPkgInfos() { DeletePkgInfos(m_pkgMap); }

// Module map

void CUpdateDataCenter::AddPluginModule(LPCWSTR guid, int bitId, DWORD version, LPCWSTR pluginName)
{
    CString key(guid ? guid : L"");
    tagUPDATESUBMODULEINFO* existing = nullptr;
    // The first entry for a GUID wins and later data is dropped, the opposite of AddPkgInfo, where
    // the newer record replaces the older.
    if (m_moduleMap.Lookup(key, existing))
        return;
    tagUPDATESUBMODULEINFO* module = new tagUPDATESUBMODULEINFO;
    module->strGUID = key;
    module->nBitID = bitId;
    module->dwVersion = version;
    module->strPluginName = pluginName ? pluginName : L"";
    m_moduleMap.SetAt(key, module);
}

void CUpdateDataCenter::AddRegistryModule(LPCWSTR guid, LPCWSTR verFilePath, LPCWSTR aliasName, int bitId, int source)
{
    CString key(guid ? guid : L"");
    tagUPDATESUBMODULEINFO* existing = nullptr;
    // Both Add methods fill the same map. A GUID already added as a plugin keeps that record, so
    // the file path, alias and source given here are not stored.
    if (m_moduleMap.Lookup(key, existing))
        return;
    tagUPDATESUBMODULEINFO* module = new tagUPDATESUBMODULEINFO;
    module->strGUID = key;
    module->strVerFilePath = verFilePath ? verFilePath : L"";
    module->strAliasName = aliasName ? aliasName : L"";
    module->nBitID = bitId;
    module->nSource = source;
    m_moduleMap.SetAt(key, module);
}

tagUPDATESUBMODULEINFO* CUpdateDataCenter::GetModuleInfo(LPCWSTR guid) const
{
    tagUPDATESUBMODULEINFO* module = nullptr;
    return m_moduleMap.Lookup(guid ? guid : L"", module) ? module : nullptr;
}

POSITION CUpdateDataCenter::GetFirstModulePosition() const { return m_moduleMap.GetStartPosition(); }

tagUPDATESUBMODULEINFO* CUpdateDataCenter::GetNextModule(POSITION& pos) const
{
    if (!pos)
        return nullptr;
    CString key;
    tagUPDATESUBMODULEINFO* module = nullptr;
    m_moduleMap.GetNextAssoc(pos, key, module);
    return module;
}

// Cancelled packages

BOOL CUpdateDataCenter::IsCancelledPkg(LPCWSTR guid) const
{
    if (!guid || !*guid)
        return FALSE;
    // The map serves as a set: the presence of the key is the answer and the byte stored with it
    // means nothing.
    BYTE unused = 0;
    return m_cancelled.Lookup(guid, unused);
}

void CUpdateDataCenter::AddCancelledPkg(LPCWSTR guid)
{
    // A GUID that is already known is skipped, so it enters the list of new cancellations at most
    // once between saves.
    if (!guid || !*guid || IsCancelledPkg(guid))
        return;
    m_cancelled.SetAt(guid, 0);
    m_newCancellations.AddTail(CString(guid));
}

void CUpdateDataCenter::LoadCancelledPkgs()
{
    const int mode = GetStartMode();
    if (mode == kStartModeManual || mode == kStartModeVersion)
        return;  // manual and version updates ignore cancellations
    CSysInfoIO io;
    if (!io.Open(GetSysInfoDbPath()))
        return;
    CStringList guids;
    io.GetCancelledPkgs(guids);
    for (POSITION pos = guids.GetHeadPosition(); pos;)
    {
        const CString& guid = guids.GetNext(pos);
        // Goes into the lookup map only, not into the list of new cancellations, so what was read
        // from the file is not written back as new.
        if (!guid.IsEmpty())
            m_cancelled.SetAt(guid, 0);
    }
}

void CUpdateDataCenter::SaveCancelledPkgs()
{
    const int mode = GetStartMode();
    // The same modes that skip loading also skip saving; with nothing new the file is not touched
    // at all.
    if (mode == kStartModeManual || mode == kStartModeVersion || m_newCancellations.IsEmpty())
        return;
    const CString path = GetSysInfoDbPath();
    if (path.IsEmpty())
        return;
    CSysInfoIO io;
    // Opening can fail for two reasons, told apart below: a file that is not there is created by
    // saving to the path, while one that is readable but does not open is left alone.
    const BOOL opened = io.Open(path);
    if (!opened && IsFileReadable(path))
        return;  // an unreadable file is kept; the list stays for a later save
    io.AddCancelledPkgs(m_newCancellations);
    // The list is emptied only after a successful save, so a failed one can be repeated with the
    // same entries.
    if (opened ? io.Save() : io.Save(path))
        m_newCancellations.RemoveAll();
}

void CUpdateDataCenter::ClearCancelledPkgs()
{
    // Works on sysinfo.db alone; the lookup map and the list of new cancellations in this object
    // keep their entries. If the file cannot be opened, nothing is changed or created.
    CSysInfoIO io;
    if (!io.Open(GetSysInfoDbPath()))
        return;
    io.ClearCancelledPkgs();
    io.Save();
}
