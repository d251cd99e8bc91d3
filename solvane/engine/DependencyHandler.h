// Turns a list of package GUIDs into the entries the user chooses from (a patch group of the main
// module's patches, a system plug-in group, one entry per other package; or, in version mode, one
// entry per version package, newest first) and back into the packages that must be handled, with the
// dependencies the selection needs.
#pragma once

#include "EngineMfc.h"

class CUpdateDataCenter;
struct tagUPDATEPKGINFO;

// Kinds of entries.
enum
{
    VIRTUALPKG_VERSION = 0,
    VIRTUALPKG_PATCH_GROUP = 1,
    VIRTUALPKG_SINGLE = 2,
    VIRTUALPKG_SYSPLUGIN_GROUP = 3,
};

struct tagVIRTUALPKGINFO
{
    tagVIRTUALPKGINFO();

    CStringList packages;
    CString title;
    BYTE kind;
    BOOL selected;
    CString description;
    DWORD size;
    DWORD dependVersion;
    WORD dependPatch;
    DWORD dependKb;
    DWORD dependSize;
    BOOL patchesOnly;
    CString dependInfo;
};

class CDependencyHandler
{
public:
    static constexpr int kGroupingBuckets = 17;
    // Package type of system plug-ins of other modules.
    static constexpr BYTE kSysPluginType = 4;

    // dataCenter: not owned; null takes the application's.
    explicit CDependencyHandler(CUpdateDataCenter* dataCenter = nullptr);
    virtual ~CDependencyHandler();

    void SetFilterInstalledDepends(BOOL filter) { m_filterInstalled = filter; }
    BOOL BuildVirtualPkgList(const CStringList* guids, BOOL force, BOOL value);
    POSITION GetHeadPosition() const { return m_entries.GetHeadPosition(); }
    tagVIRTUALPKGINFO* GetNextVirtualPkg(POSITION& pos) const { return m_entries.GetNext(pos); }
    tagVIRTUALPKGINFO* GetVirtualPkg(int index) const;
    int GetVirtualPkgCount() const { return int(m_entries.GetCount()); }
    BOOL SelectOnly(int index);
    BOOL SetSelected(int index, BOOL selected);
    void UnselectPackages(const CArray<int, int>* indexes);
    DWORD GetTotalSize() const;
    BOOL GetSelectedPackages(CStringList* out) const;
    BOOL GetSupersededPackages(CString& info, CStringList* titles, CArray<int, int>* indexes) const;
    BOOL ResolvePackageList(CStringList* list);
    BOOL AddDependencies(CStringList* list);

    // The order of the hash map the collections of AddDependencies follow.
    static UINT GroupingBucket(const CString& guid);

private:
    CDependencyHandler(const CDependencyHandler&) = delete;
    CDependencyHandler& operator=(const CDependencyHandler&) = delete;

    BOOL IsVersionMode() const;
    BOOL IsMainModule(const tagUPDATEPKGINFO& pkg) const;
    void FreeEntries();
    BOOL BuildVersionList(const CStringList* guids);
    BOOL BuildGroupList(const CStringList* guids);
    BOOL ComputeDependInfo(tagVIRTUALPKGINFO* entry, tagUPDATEPKGINFO* pkg);
    void RecomputeTotals();

    BOOL m_filterInstalled;
    BOOL m_force;
    BOOL m_forcedValue;
    tagVIRTUALPKGINFO* m_patchGroup;      // one of the entries
    tagVIRTUALPKGINFO* m_newestDependent; // one of the entries
    DWORD m_selectedSize;
    CList<tagVIRTUALPKGINFO*, tagVIRTUALPKGINFO*> m_entries;
    CUpdateDataCenter* m_dataCenter;
};
