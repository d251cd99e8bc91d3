/*
 * Carries one update query from the request to a result code for the owner. Init has to succeed
 * first; a derived logic then fills the request fields, starts the download and gets its end
 * through the sink notifications. The finished download is moved to the answer file, which the
 * result handler can parse into the data centre's package map before the file is deleted. Finish
 * turns the outcome into an event and an owner callback. The module, version and duplicate rules
 * used along the way read the installed state from the shared data centre.
 */
#include "UpdateQueryBase.h"

#include "AppUtil.h"
#include "ComputerIDGenerator.h"
#include "EngineLog.h"
#include "EngineSettings.h"
#include "FileUtil.h"
#include "NqUpdateApp.h"
#include "NqUpdateNetworkInfo.h"
#include "PKGFileParser.h"
#include "QueryKeyToken.h"
#include "UpdateDataCenter.h"

#include "mirrane/JvFileSystem.h"
#include "mirrane/JvNls.h"

#include <memory>
#include <string.h>

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define QUERYLOG(...) LogWrite(L"UpdateQueryBase.cpp", __LINE__, L"CUpdateQueryBase", 3, kModule, __VA_ARGS__)

const wchar_t kProtocolVersion[] = L"2";
const DWORD kModuleListOnly = 0;
const unsigned int kFullPercent = 100;

// A module record with the BitID it is sorted by.
struct tagBITVERSION
{
    int bitId;
    DWORD version;
};

}  // namespace

CUpdateQueryBase::CUpdateQueryBase(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter)
    : m_dataCenter(dataCenter), m_owner(owner), m_download(this), m_ready(0)
{
    // The data centre can still be null after this fallback, which is why Init and the shared
    // rules test it again.
    if (!m_dataCenter && GetUpdateApp())
        m_dataCenter = GetUpdateApp()->GetDataCenter();
}

CUpdateQueryBase::~CUpdateQueryBase()
{
    // The download reports to this object, so it is cancelled before the members are destroyed.
    m_download.CancelDownload();
}

int CUpdateQueryBase::Init()
{
    // Cleared first, so that after a failed Init the base QueryUpdate reports a failure and not
    // "no update".
    m_ready = 0;
    if (!m_dataCenter || !m_owner)
        return 0;
    CNqUpdateNetworkInfo::GetInstance().ApplyProxy();
    // Seen GUIDs count for one answer only; left in place, they would make the next answer's
    // packages look repeated.
    m_seen.RemoveAll();
    m_ready = 1;
    FireEvtStartQueryUpdate();
    return 1;
}

int CUpdateQueryBase::QueryUpdate()
{
    // The base sends no request and ends at once; a logic that really queries overrides this.
    Finish(m_ready ? QUERYFINISH_NO_UPDATE : QUERYFINISH_FAILED);
    return 0;
}

// The qualified name bypasses virtual dispatch, so the end of a download does not run a derived
// QueryUpdate again.
void CUpdateQueryBase::HandleQueryResult(int) { CUpdateQueryBase::QueryUpdate(); }

void CUpdateQueryBase::Cancel()
{
    // The owner is told from here, because OnDownloadComplete drops a cancelled end without
    // reporting it.
    m_download.CancelDownload();
    if (m_owner)
        m_owner->OnQueryResult(QUERYRESULT_CANCELLED, 0);
}

void CUpdateQueryBase::Finish(int how)
{
    // The event fires before the owner is called; an unknown value returns early and causes
    // neither.
    int code = -1;
    switch (how)
    {
    case QUERYFINISH_PACKAGES:
        FireEvtQueryDownloadCompleted();
        code = QUERYRESULT_PACKAGES;
        break;
    case QUERYFINISH_NO_UPDATE:
        FireEvtQueryNoUpdateAvailable();
        code = QUERYRESULT_NO_UPDATE;
        break;
    case QUERYFINISH_FAILED:
        FireEvtQueryUpdateFailed();
        code = QUERYRESULT_FAILED;
        break;
    default:
        return;
    }
    if (m_owner)
        m_owner->OnQueryResult(code, 0);
}

// Notifications

unsigned int CUpdateQueryBase::ProgressPercent(DWORD done, DWORD total)
{
    // An unknown or empty total counts as finished, which also avoids dividing by zero.
    if (total == 0)
        return kFullPercent;
    // Computed in double because done * 100 overflows a DWORD above about 42.9 million bytes; the
    // fraction is cut off, so 1 of 3 gives 33.
    return static_cast<unsigned int>(double(done) * 100.0 / double(total));
}

void CUpdateQueryBase::OnDownloadConnecting(CJvHttpDownload*) { FireEvtQueryConnectingServer(0ul); }
void CUpdateQueryBase::OnDownloadConnected(CJvHttpDownload*) { FireEvtQueryConnectionEstablished(); }
void CUpdateQueryBase::OnDownloadBegin(CJvHttpDownload*) { FireEvtQueryDownloadStarted(); }

void CUpdateQueryBase::OnDownloadProgress(CJvHttpDownload*, DWORD done, DWORD total)
{
    FireEvtQueryDownloadProgress(ProgressPercent(done, total));
}

void CUpdateQueryBase::OnDownloadComplete(CJvHttpDownload* download, int endCode)
{
    const CString answer = CUpdateDataCenter::GetUpdateListDbPath();
    // The file must be in its final place before HandleQueryResult runs, since TakeAnswerPackages
    // opens it by this path.
    if (download)
        download->MoveDownloadFile(answer, TRUE);
    if (endCode == JVHTTP_END_CANCELLED)
        return;
    HandleQueryResult(endCode);
    // The answer lives only as long as the handler call, so a handler has to finish parsing before
    // it returns.
    DeleteFileW(answer);
}

// Shared rules

BOOL CUpdateQueryBase::IsMainModule(const CString& guid) const
{
    CString main;
    if (m_dataCenter)
        m_dataCenter->GetClientInfo().GetGuid(main);
    return guid.CompareNoCase(main) == 0;
}

BOOL CUpdateQueryBase::IsSeenPackage(const CString& guid)
{
    // The map serves as a set and its values mean nothing. Asking also records: the first call for
    // a GUID returns FALSE, later ones TRUE until Init clears the map.
    int unused = 0;
    if (m_seen.Lookup(guid, unused))
        return TRUE;
    m_seen.SetAt(guid, 0);
    return FALSE;
}

BOOL CUpdateQueryBase::IsNewerPackage(const tagUPDATEPKGINFO* pkg) const
{
    if (!pkg || !m_dataCenter)
        return FALSE;
    // Other modules are compared by version alone, and one that is not installed counts as older
    // than any package. Only the main module also weighs patch and KB numbers.
    if (!IsMainModule(pkg->strPACKAGE_MODULETYPEGUID))
    {
        const tagUPDATESUBMODULEINFO* module = m_dataCenter->GetModuleInfo(pkg->strPACKAGE_MODULETYPEGUID);
        return !module || module->dwVersion < pkg->dwPACKAGE_VERSION;
    }
    return IsNewerThanMain(pkg->dwPACKAGE_VERSION, pkg->wPACKAGE_WPATCHNUM, pkg->dwPACKAGE_KBNUM);
}

BOOL CUpdateQueryBase::IsNewerThanMain(DWORD pkgVersion, WORD patch, DWORD pkgKb) const
{
    if (!m_dataCenter)
        return FALSE;
    ClientInfo& client = m_dataCenter->GetClientInfo();
    int version = 0;
    WORD sp = 0;
    DWORD kb = 0;
    // Without the installed version nothing can be shown to be newer.
    if (!client.GetVersion(version) || !client.GetSpNumber(sp) || !client.GetKbNumber(kb))
        return FALSE;
    // An equal version, patch and KB is not newer, so the installed state is never offered again.
    return VersionCompare(pkgVersion, patch, pkgKb, DWORD(version), sp, kb) > 0;
}

CString CUpdateQueryBase::BuildModuleBitmap() const
{
    BYTE bits[kBitmapBytes] = {};
    const int mainBit = 1;
    int highest = mainBit;
    // BitID 1 stands for the main module and is set even when no other module is known.
    bits[0] = 0x80;
    if (m_dataCenter)
    {
        for (POSITION pos = m_dataCenter->GetFirstModulePosition(); pos;)
        {
            const tagUPDATESUBMODULEINFO* module = m_dataCenter->GetNextModule(pos);
            // A BitID the bitmap cannot hold is left out of it.
            if (!module || module->nBitID < 1 || module->nBitID > kMaxBitId)
                continue;
            const int b = module->nBitID - 1;
            // Bits run from the high end of each byte: BitID 10 gives b = 9, which is byte 1 and
            // mask 0x40.
            bits[b / 8] |= BYTE(0x80 >> (b % 8));
            if (module->nBitID > highest)
                highest = module->nBitID;
        }
    }
    CString text;
    // Only the bytes up to the highest BitID are sent, rounded up: with 10 as the highest, (10 +
    // 7) / 8 = 2 bytes, and the text for BitIDs 1 and 10 is 8040.
    BytesToHexString(bits, (highest + 7) / 8, text);
    text.MakeUpper();
    return text;
}

void CUpdateQueryBase::GetSubModuleVersions(CDWordArray& versions) const
{
    versions.RemoveAll();
    if (!m_dataCenter)
        return;
    CArray<tagBITVERSION, const tagBITVERSION&> modules;
    for (POSITION pos = m_dataCenter->GetFirstModulePosition(); pos;)
    {
        const tagUPDATESUBMODULEINFO* module = m_dataCenter->GetNextModule(pos);
        // A module the bitmap cannot name is not sent at all, so the versions match the bitmap's bits.
        if (!module || module->nBitID < 1 || module->nBitID > kMaxBitId)
            continue;
        // Insertion keeps records of equal BitID in the iteration order.
        tagBITVERSION entry = {module->nBitID, module->dwVersion};
        // Walks back from the end past larger BitIDs, so the array is sorted after each insertion.
        INT_PTR at = modules.GetSize();
        while (at > 0 && modules[at - 1].bitId > entry.bitId)
            --at;
        modules.InsertAt(at, entry);
    }
    for (INT_PTR i = 0; i < modules.GetSize(); ++i)
        versions.Add(modules[i].version);
}

BOOL CUpdateQueryBase::CheckModuleDependencies() const
{
    if (!m_dataCenter)
        return FALSE;
    for (POSITION pos = m_dataCenter->GetFirstPkgPosition(); pos;)
    {
        tagUPDATEPKGINFO* pkg = m_dataCenter->GetNextPkg(pos);
        // Only type 0 packages offered in their own right for a module other than the main one are
        // checked.
        if (!pkg || pkg->cPACKAGE_ASSISTFLAG != 0 || pkg->cPACKAGE_TYPE != 0 ||
            IsMainModule(pkg->strPACKAGE_MODULETYPEGUID))
            continue;
        CStringList guids;
        SplitList(pkg->strPACKAGE_REAL_DEPENDENCYLIST, guids);
        for (POSITION g = guids.GetHeadPosition(); g;)
        {
            const tagUPDATEPKGINFO* dependency = m_dataCenter->GetPkgInfo(guids.GetNext(g));
            // One dependency that is absent from the package map, or belongs to another module,
            // fails the whole check.
            if (!dependency || !IsMainModule(dependency->strPACKAGE_MODULETYPEGUID))
                return FALSE;
        }
    }
    return TRUE;
}

// The request

BOOL CUpdateQueryBase::PrepareModuleQuery(DWORD queryMode, BOOL withModuleTail, LPCWSTR hashLogText)
{
    if (!m_dataCenter)
        return FALSE;
    // A leftover answer from an earlier query must not be parsed as the reply to this one.
    DeleteFileW(CUpdateDataCenter::GetUpdateListDbPath());
    ClientInfo& client = m_dataCenter->GetClientInfo();
    CString guid;
    client.GetGuid(guid);
    int version = 0;
    WORD sp = 0;
    DWORD kb = 0;
    if (guid.IsEmpty() || !client.GetVersion(version) || !client.GetSpNumber(sp) || !client.GetKbNumber(kb))
    {
        QUERYLOG(L"no query: the installed client's version is unknown");
        return FALSE;
    }
    CString token;
    if (!MakeQueryKeyToken(token, DWORD(version)))
        return FALSE;
    CComputerIDGenerator identity;
    // The GUID goes into the hash, so it has to be added before GenerateText runs.
    identity.AddExtraString(guid);
    CString hash;
    // Only the "no text" bit stops the query; other result bits are tolerated.
    if (identity.GenerateText(hash) & COMPUTERID_NO_TEXT)
        return FALSE;
    if (hashLogText)
        LogWrite(L"UpdateQueryBase.cpp", __LINE__, L"CUpdateQueryBase", 3, kModule, L"%ls%ls", hashLogText,
                 hash.GetString());

    const DWORD language = m_dataCenter->GetLanguageId();
    // The download object is reused, and fields of an earlier request would otherwise remain.
    m_download.ClearRequestHeader();
    // The && chain adds the fields in protocol order and stops at the first one refused.
    BOOL ok = m_download.AddInfo(L"VERSION", kProtocolVersion) &&
              m_download.AddInfo(L"CLIENTIDENTITY", m_dataCenter->GetClientIdentity().GetString()) &&
              m_download.AddInfo(L"MAIN_MODULE_GUID", guid.GetString()) &&
              m_download.AddInfo(L"MAIN_MODULE_VERSION", DWORD(version)) &&
              m_download.AddInfo(L"MAIN_MODULE_SPNUM", DWORD(sp)) && m_download.AddInfo(L"MAIN_MODULE_KBNUM", kb) &&
              m_download.AddInfo(L"LANGUAGE", language) &&
              m_download.AddInfo(L"TIMEDIFF", DWORD(NLS::GetTimeOffsetUTC())) &&
              m_download.AddInfo(L"LCID", language) && m_download.AddInfo(L"HASH_CODE", hash.GetString()) &&
              m_download.AddInfo(L"KEY", token.GetString()) && m_download.AddInfo(L"QUERY_MODE", queryMode);
    if (ok && withModuleTail)
    {
        const CString bitmap = BuildModuleBitmap();
        ok = m_download.AddInfo(L"UPDATE_MODULELIST_ONLY", kModuleListOnly) &&
             m_download.AddInfo(L"LOCAL_MODULE_BITMAPLIST", bitmap.GetString()) &&
             m_download.AddInfo(L"UPDATE_MODULE_BITMAPLIST", bitmap.GetString());
        CDWordArray versions;
        GetSubModuleVersions(versions);
        for (INT_PTR i = 0; ok && i < versions.GetSize(); ++i)
        {
            wchar_t name[40];
            // The number is the position in ascending BitID order, not the BitID: modules 3 and 10
            // become SUB_MODULE1_VERSION and SUB_MODULE2_VERSION.
            swprintf(name, 40, L"SUB_MODULE%d_VERSION", int(i + 1));
            ok = m_download.AddInfo(name, versions[i]);
        }
    }
    if (!ok)
        QUERYLOG(L"no query: a request field was refused");
    return ok;
}

BOOL CUpdateQueryBase::StartQueryDownload()
{
    // The size limit and event mask have to be in place before the transfer starts.
    CEngineSettings::ApplyTransferBounds(m_download, CEngineSettings::GetMaxAnswerBytes());
    m_download.SetEventMask(kEventMask);
    return m_download.Download(CUpdateDataCenter::GetQueryUrl(), nullptr, nullptr, 0);
}

BOOL CUpdateQueryBase::TakeAnswerPackages(DWORD listCount, int acceptRule)
{
    if (!m_dataCenter)
        return FALSE;
    CPKGFileParser parser;
    if (!parser.Open(CUpdateDataCenter::GetUpdateListDbPath()))
        return FALSE;
    BOOL ok = TRUE;
    // Stops at the first bad section, because an answer is taken whole or not at all.
    for (DWORD i = 0; ok && i < listCount; ++i)
    {
        tagUPDATEPKGINFO* pkg = ReadAnswerPackage(parser, acceptRule);
        if (!pkg)
            ok = FALSE;
        else
            m_dataCenter->AddPkgInfo(pkg);
    }
    parser.Close();
    // This empties the entire map, including packages that were there before this answer.
    if (!ok)
        m_dataCenter->ClearPkgInfos();
    return ok;
}

tagUPDATEPKGINFO* CUpdateQueryBase::ReadAnswerPackage(CPKGFileParser& parser, int acceptRule)
{
    // The unique_ptr frees the record on every refusal below; only release at the end hands it to
    // the caller.
    std::unique_ptr<tagUPDATEPKGINFO> pkg(new (std::nothrow) tagUPDATEPKGINFO);
    if (!pkg || !parser.ReadNext(pkg.get()))
    {
        QUERYLOG(L"answer refused: a package section is missing or damaged");
        return nullptr;
    }
    if (IsSeenPackage(pkg->strPACKAGE_GUID))
    {
        QUERYLOG(L"answer refused: package %ls given twice", pkg->strPACKAGE_GUID.GetString());
        return nullptr;
    }
    // The main version rule does not compare versions, so it also accepts a package that is not
    // newer than the installed one.
    const BOOL accepted = acceptRule == QUERYACCEPT_MAIN_VERSION
                              ? pkg->cPACKAGE_ASSISTFLAG == 0 && IsMainModule(pkg->strPACKAGE_MODULETYPEGUID)
                              : IsNewerPackage(pkg.get());
    if (!accepted)
    {
        QUERYLOG(L"answer refused: package %ls is not taken", pkg->strPACKAGE_GUID.GetString());
        return nullptr;
    }
    return pkg.release();
}
