#include "UpdateTaskIO.h"

#include "FileUtil.h"
#include "PkgRecord.h"

namespace {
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
    m_path = path;
    if (!m_db.Open(path))
    {
        m_path.Empty();
        return FALSE;
    }
    return TRUE;
}

BOOL CUpdateTaskIO::Save(const CString& path)
{
    if (!path.IsEmpty())
        m_path = path;
    if (m_path.IsEmpty())
        return FALSE;
    if (!EnsureFolders(m_path) || !m_db.Save(m_path))
    {
        m_path.Empty();
        return FALSE;
    }
    return TRUE;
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
    IJvArray* array = nullptr;
    if (FAILED(Util::Data::CreateJvArray(&array)) || !array)
        return FALSE;
    BOOL ok = TRUE;
    for (POSITION pos = map.GetStartPosition(); pos && ok;)
    {
        CString guid;
        tagUPDATEPKGINFO* record = nullptr;
        map.GetNextAssoc(pos, guid, record);
        IJvData* node = nullptr;
        if (!record || FAILED(Util::Data::CreateJvData(&node)) || !node)
        {
            ok = FALSE;
            break;
        }
        WritePkgRecord(record, node);
        ok = SUCCEEDED(array->AddData(node));
        node->Release();
    }
    if (ok)
        ok = m_db.SetArray(kPkgInfos, array);
    array->Release();
    return ok;
}

BOOL CUpdateTaskIO::ReadPkgInfos(CUpdatePkgInfoMap& map) const
{
    IJvArray* array = nullptr;
    if (!m_db.GetArray(kPkgInfos, &array))
        return FALSE;
    BOOL ok = TRUE;
    const int count = array->GetCount();
    for (int i = 0; i < count && ok; ++i)
    {
        IJvData* node = nullptr;
        tagUPDATEPKGINFO* record = nullptr;
        if (FAILED(array->GetData(i, &node)) || !node || !(record = new (std::nothrow) tagUPDATEPKGINFO) ||
            !ReadPkgRecord(node, record))
        {
            delete record;
            ok = FALSE;
        }
        else
        {
            tagUPDATEPKGINFO* earlier = nullptr;
            if (map.Lookup(record->strPACKAGE_GUID, earlier))
                delete earlier;
            map.SetAt(record->strPACKAGE_GUID, record);
        }
        if (node)
            node->Release();
    }
    array->Release();
    if (!ok)
        DeletePkgInfos(map);
    return ok;
}

BOOL CUpdateTaskIO::WriteGuidList(const CStringList& guids)
{
    IJvArray* array = nullptr;
    if (FAILED(Util::Data::CreateJvArray(&array)) || !array)
        return FALSE;
    for (POSITION pos = guids.GetHeadPosition(); pos;)
    {
        const CString& guid = guids.GetNext(pos);
        if (!guid.IsEmpty())
            array->AddString(guid);
    }
    BOOL ok = m_db.SetArray(kGuidList, array);
    array->Release();
    return ok;
}

BOOL CUpdateTaskIO::ReadGuidList(CStringList& guids) const
{
    IJvArray* array = nullptr;
    if (!m_db.GetArray(kGuidList, &array))
        return FALSE;
    const int count = array->GetCount();
    for (int i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        if (SUCCEEDED(array->GetString(i, &text)))
        {
            guids.AddTail(CString(text ? text : L"", text ? int(SysStringLen(text)) : 0));
            SysFreeString(text);
        }
    }
    array->Release();
    return TRUE;
}
