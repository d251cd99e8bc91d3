/*
 * Turns a list of package GUIDs into entries that can be selected, and turns the selection back
 * into packages and a download size. BuildVirtualPkgList comes first and makes one of two lists:
 * in version mode the main-module versions, newest first; otherwise a plugin group, a patch group
 * and single packages. For the second kind RecomputeTotals finds the selected single with the
 * newest dependency, and the size, the package list and the superseded list are all derived from
 * that one entry. The handler owns the entries, while the package records are looked up in the
 * data center by GUID.
 */
#include "DependencyHandler.h"

#include "AppUtil.h"
#include "NqUpdateApp.h"
#include "UpdateDataCenter.h"

namespace {

BOOL IsHigher(DWORD v1, WORD p1, DWORD k1, DWORD v2, WORD p2, DWORD k2)
{
    // Equal versions answer FALSE, so in the searches for a highest version below the first of
    // several equals stays chosen.
    return VersionCompare(v1, p1, k1, v2, p2, k2) > 0;
}

}  // namespace

tagVIRTUALPKGINFO::tagVIRTUALPKGINFO()
    : packages(10), kind(VIRTUALPKG_SINGLE), selected(FALSE), size(0), dependVersion(0), dependPatch(0),
      dependKb(0), dependSize(0), patchesOnly(TRUE)
{
}

CDependencyHandler::CDependencyHandler(CUpdateDataCenter* dataCenter)
    : m_filterInstalled(FALSE), m_force(FALSE), m_forcedValue(TRUE), m_patchGroup(nullptr),
      m_newestDependent(nullptr), m_selectedSize(0), m_entries(10), m_dataCenter(dataCenter)
{
    // The data center can still be null after this; building and resolving then return FALSE.
    if (!m_dataCenter && GetUpdateApp())
        m_dataCenter = GetUpdateApp()->GetDataCenter();
}

CDependencyHandler::~CDependencyHandler() { FreeEntries(); }

void CDependencyHandler::FreeEntries()
{
    while (!m_entries.IsEmpty())
        delete m_entries.RemoveHead();
    // Both pointers refer to entries just deleted, so they must be cleared together with the list.
    m_patchGroup = nullptr;
    m_newestDependent = nullptr;
    m_selectedSize = 0;
}

BOOL CDependencyHandler::IsVersionMode() const { return m_dataCenter && m_dataCenter->IsVersionUpdate(); }

BOOL CDependencyHandler::IsMainModule(const tagUPDATEPKGINFO& pkg) const
{
    CString main;
    // Uses m_dataCenter without a test; the callers check it before they get here.
    m_dataCenter->GetClientInfo().GetGuid(main);
    return IsMainModulePackage(pkg, main);
}

tagVIRTUALPKGINFO* CDependencyHandler::GetVirtualPkg(int index) const
{
    if (index < 0)
        return nullptr;
    POSITION pos = m_entries.FindIndex(index);
    return pos ? m_entries.GetAt(pos) : nullptr;
}

BOOL CDependencyHandler::BuildVirtualPkgList(const CStringList* guids, BOOL force, BOOL value)
{
    m_patchGroup = nullptr;
    m_newestDependent = nullptr;
    m_force = force;
    m_forcedValue = value;
    // Pointers from an earlier GetVirtualPkg are invalid from here on, even if the new build
    // fails.
    FreeEntries();
    if (!guids || !m_dataCenter)
        return FALSE;
    const BOOL built = IsVersionMode() ? BuildVersionList(guids) : BuildGroupList(guids);
    // A failed build leaves an empty list, not a partial one.
    if (!built)
    {
        FreeEntries();
        return FALSE;
    }
    if (!IsVersionMode())
        RecomputeTotals();
    return TRUE;
}

BOOL CDependencyHandler::BuildVersionList(const CStringList* guids)
{
    for (POSITION pos = guids->GetHeadPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(guids->GetNext(pos));
        // One unknown GUID fails the whole build, as it also does in BuildGroupList.
        if (!pkg)
            return FALSE;
        if (!IsMainModule(*pkg) || pkg->cPACKAGE_TYPE != 0)
            continue;
        POSITION before = nullptr;
        BOOL duplicate = FALSE;
        // Finds the first older entry to insert before, which keeps the list newest first without
        // duplicates. With 5 and 3 listed, a new 4 passes 5, stops at 3 and gives 5, 4, 3. The
        // position is saved in here because GetNext moves at onward.
        for (POSITION at = m_entries.GetHeadPosition(); at && !before && !duplicate;)
        {
            POSITION here = at;
            const tagVIRTUALPKGINFO* entry = m_entries.GetNext(at);
            const tagUPDATEPKGINFO* other = m_dataCenter->GetPkgInfo(entry->packages.GetHead());
            const int order = VersionCompare(other->dwPACKAGE_VERSION, other->wPACKAGE_WPATCHNUM, other->dwPACKAGE_KBNUM,
                                             pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM);
            if (order == 0)
                duplicate = TRUE;
            else if (order < 0)
                before = here;
        }
        if (duplicate)
            continue;
        tagVIRTUALPKGINFO* entry = new tagVIRTUALPKGINFO;
        entry->packages.AddTail(pkg->strPACKAGE_GUID);
        entry->title = pkg->strPACKAGE_NAME;
        entry->kind = VIRTUALPKG_VERSION;
        entry->description = pkg->strPACKAGE_DESCRIPTION;
        entry->size = pkg->dwPACKAGE_FILESIZE;
        if (before)
            m_entries.InsertBefore(before, entry);
        else
            m_entries.AddTail(entry);
    }
    if (m_entries.IsEmpty())
        return FALSE;
    // The head is the newest version, so it is the one selected at the start.
    tagVIRTUALPKGINFO* first = m_entries.GetHead();
    first->selected = TRUE;
    m_selectedSize = first->size;
    return TRUE;
}

BOOL CDependencyHandler::BuildGroupList(const CStringList* guids)
{
    // The three kinds are gathered apart, so the final order does not depend on the order of the
    // GUIDs.
    tagVIRTUALPKGINFO* pluginGroup = nullptr;
    tagVIRTUALPKGINFO* patchGroup = nullptr;
    CList<tagVIRTUALPKGINFO*, tagVIRTUALPKGINFO*> singles(10);
    BOOL ok = TRUE;
    auto makeGroup = [](const CString& title, BYTE kind) {
        tagVIRTUALPKGINFO* group = new tagVIRTUALPKGINFO;
        group->title = title;
        group->kind = kind;
        // Groups start selected whatever force and value were given; those two affect only the
        // single packages.
        group->selected = TRUE;
        return group;
    };
    auto join = [](tagVIRTUALPKGINFO* group, const tagUPDATEPKGINFO* pkg) {
        group->size += pkg->dwPACKAGE_FILESIZE;
        // For the patch group, GetTotalSize adds dependSize when a selected package needs patches
        // but the group itself is not selected.
        group->dependSize += pkg->dwPACKAGE_FILESIZE;
        group->description += pkg->strPACKAGE_DESCRIPTION;
        group->packages.AddTail(pkg->strPACKAGE_GUID);
    };
    for (POSITION pos = guids->GetHeadPosition(); pos && ok;)
    {
        tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(guids->GetNext(pos));
        if (!pkg)
        {
            ok = FALSE;
            break;
        }
        const BOOL main = IsMainModule(*pkg);
        if (!main && pkg->cPACKAGE_TYPE == kSysPluginType)
        {
            if (!pluginGroup)
                pluginGroup = makeGroup(LoadResString(L"IDS_SYSPLUGINTITLE"), VIRTUALPKG_SYSPLUGIN_GROUP);
            join(pluginGroup, pkg);
        }
        else if (!main)
        {
            tagVIRTUALPKGINFO* entry = new tagVIRTUALPKGINFO;
            entry->packages.AddTail(pkg->strPACKAGE_GUID);
            entry->title = pkg->strPACKAGE_NAME;
            entry->kind = VIRTUALPKG_SINGLE;
            // Only the low four bits of the flag count: 0x01 selects the package, 0x10 does not.
            entry->selected = m_force ? m_forcedValue : (pkg->cPACKAGE_SELECTFLAG & 0x0F) != 0;
            entry->description = pkg->strPACKAGE_DESCRIPTION;
            entry->size = pkg->dwPACKAGE_FILESIZE;
            // Added before its dependencies are checked, so an entry that fails the check is still
            // in a list and gets freed.
            singles.AddTail(entry);
            // An unknown dependency makes this FALSE, which ends the loop and fails the build.
            ok = ComputeDependInfo(entry, pkg);
        }
        else if (pkg->cPACKAGE_TYPE != 0)
        {
            if (!patchGroup)
                patchGroup = makeGroup(LoadResString(L"IDS_PATCHPKGTITLE"), VIRTUALPKG_PATCH_GROUP);
            join(patchGroup, pkg);
            if (IsHigher(pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM, patchGroup->dependVersion,
                         patchGroup->dependPatch, patchGroup->dependKb))
            {
                patchGroup->dependVersion = pkg->dwPACKAGE_VERSION;
                patchGroup->dependPatch = pkg->wPACKAGE_WPATCHNUM;
                patchGroup->dependKb = pkg->dwPACKAGE_KBNUM;
            }
        }
    }
    // Done even when ok is FALSE, so that FreeEntries in the caller deletes everything made here.
    // RemoveAll on singles drops only the list's links, not the entries.
    m_entries.AddTail(&singles);
    singles.RemoveAll();
    // The patch group goes to the head first and the plugin group after it, so plugins end up at
    // index 0 and patches next.
    if (patchGroup)
        m_entries.AddHead(patchGroup);
    if (pluginGroup)
        m_entries.AddHead(pluginGroup);
    m_patchGroup = patchGroup;
    return ok && !m_entries.IsEmpty();
}

BOOL CDependencyHandler::ComputeDependInfo(tagVIRTUALPKGINFO* entry, tagUPDATEPKGINFO* pkg)
{
    entry->dependVersion = 0;
    entry->dependPatch = 0;
    entry->dependKb = 0;
    entry->dependSize = 0;
    entry->patchesOnly = TRUE;
    entry->dependInfo.Empty();
    CStringList depends;
    CString text = pkg->strPACKAGE_REAL_DEPENDENCYLIST;
    SplitList(text, depends);
    // dependSize stays 0 here, which makes RecomputeTotals pass over the entry when it looks for
    // the newest dependent.
    if (depends.IsEmpty())
    {
        entry->dependInfo = LoadResString(L"IDS_PATCHPKGDPINFO");
        return TRUE;
    }
    const tagMAINMODULEINFO& installed = m_dataCenter->GetMainModuleInfo();
    // This edits the package record itself, not a copy in the entry. With version 3 installed and
    // dependencies on 2, 3 and 4, the list is rewritten to hold only the last one, and only its
    // size is counted. The split above must therefore come first.
    if (m_filterInstalled)
        pkg->strPACKAGE_REAL_DEPENDENCYLIST.Empty();
    for (POSITION pos = depends.GetHeadPosition(); pos;)
    {
        const CString guid = depends.GetNext(pos);
        const tagUPDATEPKGINFO* depend = m_dataCenter->GetPkgInfo(guid);
        if (!depend)
            return FALSE;
        if (m_filterInstalled)
        {
            if (!IsHigher(depend->dwPACKAGE_VERSION, depend->wPACKAGE_WPATCHNUM, depend->dwPACKAGE_KBNUM,
                          installed.dwVersion, installed.wSPNum, installed.dwKBNum))
                continue;
            pkg->strPACKAGE_REAL_DEPENDENCYLIST += guid + L";";
        }
        entry->dependSize += depend->dwPACKAGE_FILESIZE;
        // A single dependency of type 0 is enough: the entry then needs a whole version and not
        // just patches.
        if (depend->cPACKAGE_TYPE == 0)
            entry->patchesOnly = FALSE;
        if (IsHigher(depend->dwPACKAGE_VERSION, depend->wPACKAGE_WPATCHNUM, depend->dwPACKAGE_KBNUM,
                     entry->dependVersion, entry->dependPatch, entry->dependKb))
        {
            entry->dependVersion = depend->dwPACKAGE_VERSION;
            entry->dependPatch = depend->wPACKAGE_WPATCHNUM;
            entry->dependKb = depend->dwPACKAGE_KBNUM;
            // A newer patch raises the version but leaves the name of a type 0 package found
            // before it, so the text still names that version.
            if (depend->cPACKAGE_TYPE == 0)
                entry->dependInfo = depend->strPACKAGE_NAME;
        }
    }
    if (entry->dependInfo.IsEmpty())
        entry->dependInfo = LoadResString(L"IDS_PATCHPKGDPINFO");
    return TRUE;
}

void CDependencyHandler::RecomputeTotals()
{
    m_selectedSize = 0;
    m_newestDependent = nullptr;
    for (POSITION pos = m_entries.GetHeadPosition(); pos;)
    {
        tagVIRTUALPKGINFO* entry = m_entries.GetNext(pos);
        if (!entry->selected)
            continue;
        m_selectedSize += entry->size;
        // Only one entry's dependencies are counted, not the sum over all of them. If A needs
        // version 3 with 40 bytes and B needs version 5 with 60, B is remembered and GetTotalSize
        // works with 60. Groups are skipped because their dependSize is their own size.
        if (entry->kind != VIRTUALPKG_SINGLE || entry->dependSize == 0)
            continue;
        if (!m_newestDependent ||
            IsHigher(entry->dependVersion, entry->dependPatch, entry->dependKb, m_newestDependent->dependVersion,
                     m_newestDependent->dependPatch, m_newestDependent->dependKb))
            m_newestDependent = entry;
    }
}

BOOL CDependencyHandler::SelectOnly(int index)
{
    tagVIRTUALPKGINFO* chosen = GetVirtualPkg(index);
    if (!chosen)
        return FALSE;
    for (POSITION pos = m_entries.GetHeadPosition(); pos;)
        m_entries.GetNext(pos)->selected = FALSE;
    chosen->selected = TRUE;
    // m_newestDependent is not touched; it stays null for a version list, so this size is also the
    // total.
    m_selectedSize = chosen->size;
    return TRUE;
}

BOOL CDependencyHandler::SetSelected(int index, BOOL selected)
{
    tagVIRTUALPKGINFO* entry = GetVirtualPkg(index);
    // The negations compare truth values, so any non-zero selected equals TRUE. FALSE is also the
    // answer when nothing would change.
    if (!entry || !entry->selected == !selected)
        return FALSE;
    entry->selected = selected ? TRUE : FALSE;
    if (!IsVersionMode())
        RecomputeTotals();
    return TRUE;
}

void CDependencyHandler::UnselectPackages(const CArray<int, int>* indexes)
{
    if (!indexes || IsVersionMode())
        return;
    // Unselecting does not move entries, so all the indexes stay valid through the loop; one
    // outside the list is skipped.
    for (INT_PTR i = 0; i < indexes->GetSize(); ++i)
        if (tagVIRTUALPKGINFO* entry = GetVirtualPkg(indexes->GetAt(i)))
            entry->selected = FALSE;
    RecomputeTotals();
}

DWORD CDependencyHandler::GetTotalSize() const
{
    if (!m_newestDependent)
        return m_selectedSize;
    if (!m_newestDependent->patchesOnly)
    {
        // The needed version takes the place of the patch group, which GetSelectedPackages leaves
        // out as well. With 100 selected, 30 of them patches, and 50 for dependencies, the total
        // is 100 + 50 - 30 = 120.
        DWORD total = m_selectedSize + m_newestDependent->dependSize;
        if (m_patchGroup && m_patchGroup->selected)
            total -= m_patchGroup->size;
        return total;
    }
    // The patch group stands for the needed patches, so its size is counted once, whether the user
    // selected it or a dependency requires it.
    if (m_patchGroup)
        return m_patchGroup->selected ? m_selectedSize : m_selectedSize + m_patchGroup->dependSize;
    return m_selectedSize + m_newestDependent->dependSize;
}

BOOL CDependencyHandler::GetSelectedPackages(CStringList* out) const
{
    if (!out)
        return FALSE;
    // The cases here mirror those in GetTotalSize; change both together or the shown size will not
    // match the packages.
    const BOOL needsVersion = m_newestDependent && !m_newestDependent->patchesOnly;
    for (POSITION pos = m_entries.GetHeadPosition(); pos;)
    {
        const tagVIRTUALPKGINFO* entry = m_entries.GetNext(pos);
        if (!entry->selected || (entry == m_patchGroup && needsVersion))
            continue;
        out->AddTail(&entry->packages);
    }
    if (!m_newestDependent)
        return TRUE;
    if (m_newestDependent->patchesOnly && m_patchGroup)
    {
        if (!m_patchGroup->selected)
            out->AddTail(&m_patchGroup->packages);
        return TRUE;
    }
    const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(m_newestDependent->packages.GetHead());
    CStringList depends;
    if (pkg)
    {
        CString text = pkg->strPACKAGE_REAL_DEPENDENCYLIST;
        SplitList(text, depends);
    }
    // Without the needed dependencies the selection is unusable, so the whole output is emptied,
    // including what the caller had in it before.
    if (depends.IsEmpty())
    {
        out->RemoveAll();
        return FALSE;
    }
    out->AddTail(&depends);
    return TRUE;
}

BOOL CDependencyHandler::GetSupersededPackages(CString& info, CStringList* titles, CArray<int, int>* indexes) const
{
    // There is nothing to report when no selected package has dependencies, or when the patches it
    // needs are already selected as a group.
    if (IsVersionMode() || !m_newestDependent ||
        (m_newestDependent->patchesOnly && m_patchGroup && m_patchGroup->selected))
        return FALSE;
    info = m_newestDependent->dependInfo;
    int index = 0;
    // The index counts every entry, also groups and unselected ones, so the results fit
    // GetVirtualPkg and UnselectPackages. With both groups present the first single package has
    // index 2.
    for (POSITION pos = m_entries.GetHeadPosition(); pos; ++index)
    {
        const tagVIRTUALPKGINFO* entry = m_entries.GetNext(pos);
        if (!entry->selected || entry->kind != VIRTUALPKG_SINGLE)
            continue;
        if (IsHigher(entry->dependVersion, entry->dependPatch, entry->dependKb, m_newestDependent->dependVersion,
                     m_newestDependent->dependPatch, m_newestDependent->dependKb))
            continue;
        // When a whole version is needed, packages that need only patches are left out of the
        // report.
        if (!m_newestDependent->patchesOnly && entry->patchesOnly)
            continue;
        if (titles)
            titles->AddTail(entry->title);
        if (indexes)
            indexes->Add(index);
    }
    return TRUE;
}

BOOL CDependencyHandler::ResolvePackageList(CStringList* list)
{
    if (!list || !m_dataCenter)
        return FALSE;
    if (!IsVersionMode())
    {
        // A copy is needed because list is emptied and then refilled as the output. The build
        // replaces the handler's current entries and forces every single package to be selected.
        CStringList guids(10);
        guids.AddTail(list);
        const BOOL built = BuildVirtualPkgList(&guids, TRUE, TRUE);
        list->RemoveAll();
        return built && GetSelectedPackages(list);
    }
    const tagUPDATEPKGINFO* best = nullptr;
    for (POSITION pos = list->GetHeadPosition(); pos;)
    {
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(list->GetNext(pos));
        // Unknown GUIDs are passed over here; only a list without any known package fails, and it
        // is then left unchanged.
        if (pkg && (!best || IsHigher(pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM,
                                      best->dwPACKAGE_VERSION, best->wPACKAGE_WPATCHNUM, best->dwPACKAGE_KBNUM)))
            best = pkg;
    }
    if (!best)
        return FALSE;
    const CString guid = best->strPACKAGE_GUID;
    list->RemoveAll();
    list->AddTail(guid);
    return TRUE;
}

UINT CDependencyHandler::GroupingBucket(const CString& guid)
{
    UINT hash = 0;
    // "AB" gives 65 * 33 + 66 = 2211, which leaves 1 when divided by 17. Long GUIDs overflow the
    // UINT, which wraps and still gives the same bucket each time.
    for (int i = 0; i < guid.GetLength(); ++i)
        hash = hash * 33 + UINT(guid[i]);
    return hash % kGroupingBuckets;
}

BOOL CDependencyHandler::AddDependencies(CStringList* list)
{
    if (!list || !m_dataCenter)
        return FALSE;
    if (IsVersionMode())
        return TRUE;
    // The collection keeps the order of a 17-bucket hash map: buckets ascending, newest key first.
    CStringList buckets[kGroupingBuckets];
    // A GUID met again keeps its first place. Two that share a bucket come out in reverse: A then
    // B is stored as B, A.
    auto collect = [&](const CString& guid) {
        CStringList& bucket = buckets[GroupingBucket(guid)];
        if (!bucket.Find(guid))
            bucket.AddHead(guid);
    };
    for (POSITION pos = list->GetHeadPosition(); pos;)
    {
        const CString guid = list->GetNext(pos);
        collect(guid);
        const tagUPDATEPKGINFO* pkg = m_dataCenter->GetPkgInfo(guid);
        // The GUID itself is already collected; only the dependencies of main-module and unknown
        // packages are not followed.
        if (!pkg || IsMainModule(*pkg))
            continue;
        CStringList depends;
        CString text = pkg->strPACKAGE_REAL_DEPENDENCYLIST;
        SplitList(text, depends);
        // Goes one level deep: the dependencies of these dependencies are not looked up.
        for (POSITION d = depends.GetHeadPosition(); d;)
            collect(depends.GetNext(d));
    }
    CStringList collected(10);
    for (auto& bucket : buckets)
        collected.AddTail(&bucket);
    if (collected.IsEmpty())
        return FALSE;
    list->RemoveAll();
    list->AddTail(&collected);
    return TRUE;
}
