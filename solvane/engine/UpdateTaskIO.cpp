/*
 * Holds the state of an update as keyed values in one database object: bytes, flags, the package
 * records as an array of nodes, and GUIDs as a string list. The setters and write methods change
 * only that object, so Save must follow them for the values to reach a file, and Open must come
 * before the getters when an earlier run's values are wanted.
 */
#include "UpdateTaskIO.h"

#include "PkgRecord.h"
#include "atl/ComPtr.h"

namespace {
// Each key serves both the write and the read of its value, so after a rename a value saved under
// the old key is no longer found.
const wchar_t kActivity[] = L"cUpdateTask_G_byCurrentActivity";
const wchar_t kHaveSelectList[] = L"bUpdateTask_G_bHaveSelectList";
const wchar_t kStrategy[] = L"cUpdateTask_G_byUpdateStrategy";
const wchar_t kSwitch[] = L"cUpdateTask_G_byUpdateSwitch";
const wchar_t kVersionUpdate[] = L"bUpdateTask_G_bVersionUpdate";
const wchar_t kPkgInfos[] = L"UpdateTask_G_NqDataArrayPkgInfo";
const wchar_t kGuidList[] = L"UpdateTask_G_NqDataArrayPkgGUIDList";
}

CUpdateTaskIO::CUpdateTaskIO()
{
    m_db.CreateNew();
}

CUpdateTaskIO::~CUpdateTaskIO() {}

BOOL CUpdateTaskIO::Open(const CString& path)
{
    return OpenDbFile(m_db, path, m_path);
}

BOOL CUpdateTaskIO::Save(const CString& path)
{
    // SaveDbFile runs only after PrepareDbSave has succeeded, and writes to m_path, not to the
    // argument.
    return PrepareDbSave(path, m_path) && SaveDbFile(m_db, m_path);
}

BOOL CUpdateTaskIO::SetCurrentActivity(BYTE activity) { return m_db.SetChar(kActivity, activity); }
BOOL CUpdateTaskIO::GetCurrentActivity(BYTE& activity) const { return m_db.GetChar(kActivity, activity); }
BOOL CUpdateTaskIO::SetHaveSelectList(BOOL have) { return m_db.SetBool(kHaveSelectList, have); }
BOOL CUpdateTaskIO::GetHaveSelectList(BOOL& have) const { return m_db.GetBool(kHaveSelectList, have); }
BOOL CUpdateTaskIO::SetUpdateStrategy(BYTE strategy) { return m_db.SetChar(kStrategy, strategy); }
BOOL CUpdateTaskIO::GetUpdateStrategy(BYTE& strategy) const { return m_db.GetChar(kStrategy, strategy); }
BOOL CUpdateTaskIO::SetUpdateSwitch(BYTE updateSwitch) { return m_db.SetChar(kSwitch, updateSwitch); }
BOOL CUpdateTaskIO::GetUpdateSwitch(BYTE& updateSwitch) const { return m_db.GetChar(kSwitch, updateSwitch); }
BOOL CUpdateTaskIO::SetVersionUpdate(BOOL versionUpdate) { return m_db.SetBool(kVersionUpdate, versionUpdate); }
BOOL CUpdateTaskIO::GetVersionUpdate(BOOL& versionUpdate) const { return m_db.GetBool(kVersionUpdate, versionUpdate); }

BOOL CUpdateTaskIO::WritePkgInfos(const CUpdatePkgInfoMap& map)
{
    if (map.IsEmpty())
        return FALSE;
    atl::CComPtr<IJvArray> array;
    if (FAILED(Util::Data::CreateJvArray(&array)) || !array)
        return FALSE;
    BOOL ok = TRUE;
    for (POSITION pos = map.GetStartPosition(); pos && ok;)
    {
        CString guid;
        tagUPDATEPKGINFO* record = nullptr;
        map.GetNextAssoc(pos, guid, record);
        atl::CComPtr<IJvData> node;
        if (!record || FAILED(Util::Data::CreateJvData(&node)) || !node)
        {
            ok = FALSE;
            break;
        }
        WritePkgRecord(record, node);
        ok = SUCCEEDED(array->AddData(node));
    }
    // The array is stored only once every record is in it; a failure partway leaves the key as it
    // was.
    if (ok)
        ok = m_db.SetArray(kPkgInfos, array);
    return ok;
}

// Records join those the map already holds, and a failed record makes DeletePkgInfos take those
// too. Without a stored array the map is not touched.
BOOL CUpdateTaskIO::ReadPkgInfos(CUpdatePkgInfoMap& map) const
{
    atl::CComPtr<IJvArray> array;
    if (!m_db.GetArray(kPkgInfos, &array))
        return FALSE;
    BOOL ok = TRUE;
    const int count = array->GetCount();
    for (int i = 0; i < count && ok; ++i)
    {
        atl::CComPtr<IJvData> node;
        tagUPDATEPKGINFO* record = nullptr;
        if (FAILED(array->GetData(i, &node)) || !node || !(record = new (std::nothrow) tagUPDATEPKGINFO) ||
            !ReadPkgRecord(node, record))
        {
            // This record is not in the map yet, so DeletePkgInfos below would miss it.
            delete record;
            ok = FALSE;
        }
        else
        {
            // SetAt replaces only the pointer, so a record already under this GUID is freed first;
            // of two with the same GUID the later one stays.
            tagUPDATEPKGINFO* earlier = nullptr;
            if (map.Lookup(record->strPACKAGE_GUID, earlier))
                delete earlier;
            map.SetAt(record->strPACKAGE_GUID, record);
        }
    }
    if (!ok)
        DeletePkgInfos(map);
    return ok;
}

BOOL CUpdateTaskIO::WriteGuidList(const CStringList& guids)
{
    return m_db.SetStringList(kGuidList, guids, FALSE);
}

BOOL CUpdateTaskIO::ReadGuidList(CStringList& guids) const
{
    return m_db.GetStringList(kGuidList, guids);
}
