/*
 * Decides whether the automatic update has packages to offer, from the stored server answer or
 * from a new query. QueryUpdate follows the stored flag: it evaluates the stored file or starts a
 * download, whose end reaches HandleQueryResult. That method writes the answer to the stored file
 * and evaluates it the same way. LoadStoredPackages filters the records and finds the strongest
 * strategy group, and EvaluateStoredPackages hands the chosen records to the data centre with the
 * strategy to run. Records belong to the map until the data centre takes them.
 */
#include "AUQueryLogic.h"

#include "AppUtil.h"
#include "EngineLog.h"
#include "FileUtil.h"
#include "PKGFileParser.h"
#include "PkgInfoIO.h"
#include "UpdateDataCenter.h"

#include <memory>

namespace {

const wchar_t kModule[] = L"AutoUpdate";
// A macro, so that __LINE__ gives the line of the log call.
#define AULOG(...) LogWrite(L"AUQueryLogic.cpp", __LINE__, L"CAUQueryLogic", 3, kModule, __VA_ARGS__)

const wchar_t kStatSection[] = L"STAT";
// Only this value turns the prompt off; a missing Flag5 reads as 2 and leaves it on.
const int kFlag5PromptOff = 1;
const int kFlag5Default = 2;

// Strategy groups of StrategyGroup.
const int kGroupPrompt = 1;
// The numbers are a ranking: LoadStoredPackages keeps the highest group it meets, so a single
// package of group 4 outranks any number from group 1.
const int kGroupForceNoPrompt = 2;
const int kGroupForcePrompt = 3;
const int kGroupForceNoPatch = 4;

// "nServerUpdateStrategy" values the evaluation chooses.
const int kServerPromptNoDownloadPrompt = 1;
const int kServerPromptDownloadPrompt = 2;
const int kServerForceNoPrompt = 3;
const int kServerForcePrompt = 4;
const int kServerForceNoPatch = 5;

// Marks a record read only because another package needs it. The evaluation does not pick such a
// record by itself; it reaches the data centre through the package that names it.
const BYTE kAssistDependency = 1;

}  // namespace

CAUQueryLogic::CAUQueryLogic(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter)
    : CUpdateQueryBase(owner, dataCenter)
{
}

CAUQueryLogic::~CAUQueryLogic() {}

// Returns 0 after a failure, otherwise 1. A return of 1 means either that Finish has already
// reported the outcome or that a server query was started, in which case HandleQueryResult reports
// it.
int CAUQueryLogic::QueryUpdate()
{
    if (!m_dataCenter)
    {
        Finish(QUERYFINISH_FAILED);
        return 0;
    }
    const CString stored = m_dataCenter->GetPkgInfoDbPath();
    const int flag2 = m_dataCenter->GetStatFlag2();
    if (flag2 == AUFLAG2_ASK_SERVER)
        DeleteFileW(stored);
    else if (flag2 == AUFLAG2_STORED)
    {
        if (IsFileReadable(stored))
        {
            const int evaluation = EvaluateStoredPackages();
            if (evaluation == AUEVAL_TAKEN)
            {
                Finish(QUERYFINISH_PACKAGES);
                return 1;
            }
            if (evaluation == AUEVAL_NOTHING)
            {
                Finish(QUERYFINISH_NO_UPDATE);
                return 1;
            }
            AULOG(L"the stored answer cannot be evaluated; asking the server");
            DeleteFileW(stored);
        }
        // Reached when the stored file is unreadable or could not be evaluated; the flag is reset
        // so that a later run also asks the server if this query fails.
        m_dataCenter->SetStatFlag2(AUFLAG2_ASK_SERVER);
    }
    else
    {
        // Any other flag, such as the one set after an empty answer, ends the query without asking
        // the server.
        Finish(QUERYFINISH_NO_UPDATE);
        return 1;
    }
    if (DoRealQueryUpdate() != 0)
    {
        Finish(QUERYFINISH_FAILED);
        return 0;
    }
    return 1;
}

// Returns 0 when the download was started and 1 on failure, the reverse of a BOOL.
int CAUQueryLogic::DoRealQueryUpdate()
{
    if (!PrepareModuleQuery(QUERYMODE_AUTOMATIC, TRUE, L"CAUQueryLogic::DoRealQueryUpdate::c_szRequestParam_HASH_CODE::"))
        return 1;
    return StartQueryDownload() ? 0 : 1;
}

void CAUQueryLogic::HandleQueryResult(int endCode)
{
    DWORD count = 0;
    if ((endCode != JVHTTP_END_OK && endCode != JVHTTP_END_OK_UNSIZED) || !m_dataCenter ||
        !GetDownload()->QueryInfo(L"LIST_COUNT", &count))
        return Finish(QUERYFINISH_FAILED);
    if (count == 0)
    {
        // An answer with no packages is remembered, so the next QueryUpdate ends early while the
        // flag stays as it is.
        m_dataCenter->SetStatFlag2(AUFLAG2_NOTHING);
        return Finish(QUERYFINISH_NO_UPDATE);
    }
    DWORD first = 0;
    if (!GetDownload()->QueryInfo(L"UPDATEFIRST_FLAG", &first))
        first = 0;

    CPkgInfoIO stored;
    const CString storedPath = m_dataCenter->GetPkgInfoDbPath();
    if (storedPath.IsEmpty() || !EnsureFolders(storedPath) || !stored.OpenForWrite(storedPath, TRUE) ||
        !stored.SetUpdateFirst(BYTE(first)))
        return Finish(QUERYFINISH_FAILED);
    CPKGFileParser parser;
    if (!parser.Open(CUpdateDataCenter::GetUpdateListDbPath()))
        return Finish(QUERYFINISH_FAILED);

    const BOOL promptOn = GetPrivateProfileIntW(kStatSection, L"Flag5", kFlag5Default,
                                                CUpdateDataCenter::GetStatFilePath()) != kFlag5PromptOff;
    BOOL ok = TRUE;
    // The count comes from the response, not from the file: if it promises three packages and the
    // third cannot be read, the whole answer is rejected.
    for (DWORD taken = 0; ok && taken < count; ++taken)
    {
        std::unique_ptr<tagUPDATEPKGINFO> pkg(ReadAnswerPackage(parser, QUERYACCEPT_NEWER));
        if (!pkg)
        {
            ok = FALSE;
            break;
        }
        AULOG(L"CAUQueryLogic::HandleQueryResult::ChangeStg--Ready");
        // A reference, so the changed strategy is what gets written to the stored file. With Flag5
        // at 2, a package that would download without a prompt is stored as one that prompts; with
        // Flag5 at 1 the change goes the other way.
        BYTE& strategy = pkg->cPACKAGE_UPDATESTRATEGY;
        if (strategy == PKGSTRATEGY_FORCE_DOWNLOADPROMPT)
            strategy = PKGSTRATEGY_FORCE_DOWNLOADNOPROMPT;
        else if (promptOn && strategy == PKGSTRATEGY_PROMPT_DOWNLOADNOPROMPT)
            strategy = PKGSTRATEGY_PROMPT_DOWNLOADPROMPT;
        else if (!promptOn && strategy == PKGSTRATEGY_PROMPT_DOWNLOADPROMPT)
        {
            strategy = PKGSTRATEGY_PROMPT_DOWNLOADNOPROMPT;
            AULOG(L"CAUQueryLogic::HandleQueryResult::UPDATESTRATEGY_PROMPT_DOWNLOADPROMPT-->"
                  L"UPDATESTRATEGY_PROMPT_DOWNLOADNOPROMPT");
        }
        ok = stored.WritePkgInfo(pkg.get());
    }
    parser.Close();
    if (!ok || !CheckModuleDependencies() || !stored.Save())
        return Finish(QUERYFINISH_FAILED);
    // Set only after Save has succeeded, since the flag makes later runs rely on the stored file.
    m_dataCenter->SetStatFlag2(AUFLAG2_STORED);
    switch (EvaluateStoredPackages())
    {
    case AUEVAL_TAKEN: return Finish(QUERYFINISH_PACKAGES);
    case AUEVAL_NOTHING: return Finish(QUERYFINISH_NO_UPDATE);
    default: return Finish(QUERYFINISH_FAILED);
    }
}

// Loads the stored records, picks those to install and moves them to the data centre. Each way out
// after loading frees the map, so a record the data centre took must have left the map by then.
int CAUQueryLogic::EvaluateStoredPackages()
{
    if (!m_dataCenter)
        return AUEVAL_FAILED;
    CUpdatePkgInfoMap map;
    BYTE updateFirst = 0;
    int group = 0;
    if (!LoadStoredPackages(map, updateFirst, group))
    {
        FreePackageMap(map);
        return AUEVAL_FAILED;
    }
    const int setting = m_dataCenter->GetAutoUpdateSetting();
    if (map.IsEmpty() || group <= 0)
    {
        m_dataCenter->SetStatFlag2(AUFLAG2_NOTHING);
        FreePackageMap(map);
        return AUEVAL_NOTHING;
    }
    // Unlike the empty case above, this leaves the flag alone, so the stored answer can be
    // evaluated again once the setting is no longer 1.
    if (group == kGroupPrompt && setting == 1)
    {
        FreePackageMap(map);
        return AUEVAL_NOTHING;
    }

    CPkgList versions, others, mainPackages;
    int counted = 0;
    BOOL mainOfGroup = FALSE;
    // Sorts the records into full main versions, other main packages and packages of other
    // modules. Main packages are collected whatever their group, but only those of the winning
    // group count. With a main patch of group 1 and a module package of group 3, counted is 1 and
    // mainOfGroup stays FALSE, so the patch is not taken for its own sake.
    for (POSITION pos = map.GetStartPosition(); pos;)
    {
        CString guid;
        tagUPDATEPKGINFO* pkg = nullptr;
        map.GetNextAssoc(pos, guid, pkg);
        if (!pkg || pkg->cPACKAGE_ASSISTFLAG != 0)
            continue;
        const BOOL ofGroup = StrategyGroup(pkg->cPACKAGE_UPDATESTRATEGY) == group;
        const BOOL main = IsMainModule(pkg->strPACKAGE_MODULETYPEGUID);
        if (main && pkg->cPACKAGE_TYPE == 0)
        {
            if (ofGroup)
                versions.AddTail(pkg);
        }
        else if (!main)
        {
            if (ofGroup)
            {
                others.AddTail(pkg);
                ++counted;
            }
        }
        else
        {
            mainPackages.AddTail(pkg);
            if (ofGroup)
            {
                ++counted;
                mainOfGroup = TRUE;
            }
        }
    }

    BOOL prompt = FALSE;
    BOOL versionUpdate = FALSE;
    // Update packages win when no full version is on offer or when updateFirst is neither 0 nor 1.
    // With one version and two patches of the group, updateFirst 0 takes the version and 2 takes
    // the patches.
    if (counted > 0 && (versions.IsEmpty() || (updateFirst != 0 && updateFirst != 1)))
    {
        if (!TakeUpdatePackages(others, mainPackages, mainOfGroup, map, prompt))
            AULOG(L"an update package names a dependency the stored answer does not hold");
    }
    else
    {
        versionUpdate = TRUE;
        TakeVersionPackage(versions, map, prompt);
    }
    m_dataCenter->SetVersionUpdate(versionUpdate);
    ChooseServerStrategy(group, prompt);
    m_dataCenter->SetUpdateFirst(updateFirst);
    FreePackageMap(map);
    return AUEVAL_TAKEN;
}

BOOL CAUQueryLogic::TakeVersionPackage(CPkgList& versions, CUpdatePkgInfoMap& map, BOOL& prompt)
{
    tagUPDATEPKGINFO* best = nullptr;
    for (POSITION pos = versions.GetHeadPosition(); pos;)
    {
        tagUPDATEPKGINFO* pkg = versions.GetNext(pos);
        // An equal version does not replace the best one, so the first of several equals is kept.
        if (best && VersionCompare(pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM,
                                   best->dwPACKAGE_VERSION, best->wPACKAGE_WPATCHNUM, best->dwPACKAGE_KBNUM) <= 0)
            continue;
        best = pkg;
        if (pkg->cPACKAGE_UPDATESTRATEGY == PKGSTRATEGY_PROMPT_DOWNLOADPROMPT)
            prompt = TRUE;
    }
    if (!best)
        return FALSE;
    // Leaves the map before the data centre gets it; otherwise FreePackageMap would free a record
    // still in use.
    map.RemoveKey(best->strPACKAGE_GUID);
    m_dataCenter->AddPkgInfo(best);
    return TRUE;
}

// Adds a record once by GUID. It stays in the map as well, so the caller must remove it there
// before the map is freed; TakeUpdatePackages does so in its last loop.
void CAUQueryLogic::MoveToDataCenter(tagUPDATEPKGINFO* pkg, BOOL& prompt)
{
    if (m_dataCenter->HasPkgInfo(pkg->strPACKAGE_GUID))
        return;
    m_dataCenter->AddPkgInfo(pkg);
    if (pkg->cPACKAGE_UPDATESTRATEGY == PKGSTRATEGY_PROMPT_DOWNLOADPROMPT)
        prompt = TRUE;
}

BOOL CAUQueryLogic::TakeUpdatePackages(CPkgList& others, CPkgList& mainPackages, BOOL takeMain,
                                       CUpdatePkgInfoMap& map, BOOL& prompt)
{
    BOOL ok = TRUE;
    if (takeMain)
    {
        for (POSITION pos = mainPackages.GetHeadPosition(); pos;)
            MoveToDataCenter(mainPackages.GetNext(pos), prompt);
    }
    for (POSITION pos = others.GetHeadPosition(); ok && pos;)
    {
        tagUPDATEPKGINFO* pkg = others.GetNext(pos);
        MoveToDataCenter(pkg, prompt);
        CString list = pkg->strPACKAGE_REAL_DEPENDENCYLIST;
        CStringList guids;
        SplitList(list, guids);
        for (POSITION g = guids.GetHeadPosition(); g;)
        {
            tagUPDATEPKGINFO* dependency = nullptr;
            if (!map.Lookup(guids.GetNext(g), dependency) || !dependency)
            {
                // A missing dependency stops the selection, but packages already added stay in the
                // data centre.
                ok = FALSE;
                break;
            }
            // Dependencies are added without a look at their strategy, so they cannot turn the
            // prompt on.
            if (!m_dataCenter->HasPkgInfo(dependency->strPACKAGE_GUID))
                m_dataCenter->AddPkgInfo(dependency);
        }
    }
    // Whatever the data centre now holds it owns; the map must not free it, even after a failure.
    for (POSITION pos = m_dataCenter->GetFirstPkgPosition(); pos;)
    {
        tagUPDATEPKGINFO* pkg = m_dataCenter->GetNextPkg(pos);
        tagUPDATEPKGINFO* mapped = nullptr;
        // The pointers are compared because the data centre may hold a different record with the
        // same GUID; the map's own copy then stays in the map and is freed with it.
        if (pkg && map.Lookup(pkg->strPACKAGE_GUID, mapped) && mapped == pkg)
            map.RemoveKey(pkg->strPACKAGE_GUID);
    }
    return ok;
}

// The prompt flag matters only to group 1, which becomes strategy 2 with it and 1 without; group 3
// always becomes 4. An unknown group leaves the strategy unchanged.
void CAUQueryLogic::ChooseServerStrategy(int group, BOOL prompt)
{
    switch (group)
    {
    case kGroupPrompt:
        m_dataCenter->SetServerUpdateStrategy(prompt ? kServerPromptDownloadPrompt : kServerPromptNoDownloadPrompt);
        break;
    case kGroupForceNoPrompt: m_dataCenter->SetServerUpdateStrategy(kServerForceNoPrompt); break;
    case kGroupForcePrompt: m_dataCenter->SetServerUpdateStrategy(kServerForcePrompt); break;
    case kGroupForceNoPatch: m_dataCenter->SetServerUpdateStrategy(kServerForceNoPatch); break;
    default: break;
    }
}

// Fills the map with the stored packages still worth installing and sets group to the highest
// found. On FALSE the map may be partly filled, and the caller has to free it.
BOOL CAUQueryLogic::LoadStoredPackages(CUpdatePkgInfoMap& map, BYTE& updateFirst, int& group)
{
    group = 0;
    CPkgInfoIO stored;
    if (!stored.OpenForRead(m_dataCenter->GetPkgInfoDbPath()) || !stored.GetUpdateFirst(updateFirst))
        return FALSE;

    // Reads a stored record into the map once; null when it cannot be read or allocated.
    auto take = [&](const CString& guid, BOOL& fresh) -> tagUPDATEPKGINFO* {
        fresh = FALSE;
        tagUPDATEPKGINFO* pkg = nullptr;
        if (map.Lookup(guid, pkg) && pkg)
            return pkg;
        // The unique_ptr frees the record if reading fails; ownership passes to the map only after
        // a good read.
        std::unique_ptr<tagUPDATEPKGINFO> read(new (std::nothrow) tagUPDATEPKGINFO);
        if (!read || !stored.ReadPkgInfo(guid, read.get()))
            return nullptr;
        pkg = read.release();
        map.SetAt(guid, pkg);
        fresh = TRUE;
        return pkg;
    };
    auto raise = [&](const tagUPDATEPKGINFO* pkg) {
        const int g = StrategyGroup(pkg->cPACKAGE_UPDATESTRATEGY);
        if (g > group)
            group = g;
    };

    tagPKGSUMMARY summary;
    stored.ResetPkgIteration();
    while (stored.GetNextPkgSummary(summary))
    {
        if (summary.assistFlag != 0)
            continue;
        BOOL fresh = FALSE;
        if (!IsMainModule(summary.moduleTypeGuid))
        {
            const tagUPDATESUBMODULEINFO* module = m_dataCenter->GetModuleInfo(summary.moduleTypeGuid);
            // Not newer than the installed module, so it is cancelled. A module the data centre
            // does not know passes this test.
            if (module && VersionCompare(summary.version, summary.patchNum, summary.kbNum, module->dwVersion, 0, 0) <= 0)
            {
                m_dataCenter->AddCancelledPkg(summary.guid);
                continue;
            }
            if (m_dataCenter->IsCancelledPkg(summary.guid))
                continue;
            tagUPDATEPKGINFO* pkg = take(summary.guid, fresh);
            if (!pkg)
                return FALSE;
            raise(pkg);
            if (summary.realDependencyList.IsEmpty())
                continue;
            CString list = summary.realDependencyList;
            CStringList guids;
            SplitList(list, guids);
            CString kept;
            for (POSITION g = guids.GetHeadPosition(); g;)
            {
                const CString dependency = guids.GetNext(g);
                tagPKGSUMMARY d;
                // Keeps only dependencies that are stored, belong to the main module and are newer
                // than it. If only B of "A;B;C" qualifies, the list becomes "B;".
                if (!stored.GetPkgSummary(dependency, d) || !IsMainModule(d.moduleTypeGuid) ||
                    !IsNewerThanMain(d.version, d.patchNum, d.kbNum))
                    continue;
                BOOL freshDependency = FALSE;
                tagUPDATEPKGINFO* dep = take(dependency, freshDependency);
                if (!dep)
                    return FALSE;
                // A record already in the map keeps its flag, so a package chosen in its own right
                // is not demoted to a dependency.
                if (freshDependency)
                    dep->cPACKAGE_ASSISTFLAG = kAssistDependency;
                kept += dependency + L";";
            }
            // The shortened list names only records now in the map, which is what
            // TakeUpdatePackages looks up.
            pkg->strPACKAGE_REAL_DEPENDENCYLIST = kept;
            continue;
        }
        if (!IsNewerThanMain(summary.version, summary.patchNum, summary.kbNum))
        {
            m_dataCenter->AddCancelledPkg(summary.guid);
            continue;
        }
        // A cancelled full version is dropped, while any other cancelled main package stays in the
        // map with its strategy cleared.
        const BOOL cancelled = m_dataCenter->IsCancelledPkg(summary.guid);
        if (cancelled && summary.type == 0)
            continue;
        tagUPDATEPKGINFO* pkg = take(summary.guid, fresh);
        if (!pkg)
            return FALSE;
        if (cancelled)
            pkg->cPACKAGE_UPDATESTRATEGY = 0;
        // A record that is not fresh was read earlier as a dependency; clearing its flag lets the
        // evaluation consider it by itself.
        if (fresh)
            raise(pkg);
        else
            pkg->cPACKAGE_ASSISTFLAG = 0;
    }
    return TRUE;
}

// Frees whatever is still in the map, so it must come after the chosen records have been removed.
void CAUQueryLogic::FreePackageMap(CUpdatePkgInfoMap& map) { DeletePkgInfos(map); }
