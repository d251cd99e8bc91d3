/*
 * Keeps a list of package records in a database file and finds them again by GUID. After
 * OpenForWrite, records are added to an array in memory and Save puts that array into the file.
 * After OpenForRead, an index from GUID to data node serves lookups and iteration. Calls of the
 * wrong mode fail, either by m_writeMode or because the index is empty.
 */
#include "PkgInfoIO.h"

#include "FileUtil.h"
#include "PkgRecord.h"

namespace {
const wchar_t kPkgList[] = L"LAST_QUERY_PKGLIST";
const wchar_t kUpdateFirst[] = L"cUPDATEFIRST_FLAG";
}

CPkgInfoIO::CPkgInfoIO() : m_writeMode(FALSE), m_iteration(nullptr), m_spare(new tagUPDATEPKGINFO)
{
    m_db.CreateNew();
}

CPkgInfoIO::~CPkgInfoIO()
{
    ClearIndex();
    delete m_spare;
}

// Gives back the reference the index holds on each node before emptying it. The iteration position
// is dropped too, as it would point into a map that has lost its entries.
void CPkgInfoIO::ClearIndex()
{
    POSITION pos = m_index.GetStartPosition();
    while (pos)
    {
        CString key;
        IJvData* node = nullptr;
        m_index.GetNextAssoc(pos, key, node);
        if (node)
            node->Release();
    }
    m_index.RemoveAll();
    m_iteration = nullptr;
}

BOOL CPkgInfoIO::OpenForWrite(const CString& path, BOOL deleteFirst)
{
    if (path.IsEmpty())
        return FALSE;
    if (deleteFirst && IsFileReadable(path))
        DeleteFileW(path);
    if (!EnsureFolders(path))
        return FALSE;
    ClearIndex();
    m_array.Release();
    m_path = path;
    // A list already in the file is carried on, so new records join the old ones. Without a usable
    // file or list, writing starts with an empty array.
    if (!m_db.Open(path) || !m_db.GetArray(kPkgList, &m_array))
    {
        if (FAILED(Util::Data::CreateJvArray(&m_array)) || !m_array)
        {
            m_array.Release();
            return FALSE;
        }
    }
    m_writeMode = TRUE;
    return TRUE;
}

// Loads the list and indexes it; nodes without a GUID are left out. The old index is dropped
// before loading, so after a failed load no package is found.
BOOL CPkgInfoIO::OpenForRead(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    ClearIndex();
    m_array.Release();
    if (!m_db.Open(path) || !m_db.GetArray(kPkgList, &m_array))
        return FALSE;
    m_path = path;
    m_writeMode = FALSE;

    const int count = m_array->GetCount();
    for (int i = 0; i < count; ++i)
    {
        atl::CComPtr<IJvData> node;
        if (FAILED(m_array->GetData(i, &node)) || !node)
            continue;
        CString guid;
        if (!GetDataString(node, L"strPACKAGE_GUID", guid))
            continue;
        IJvData* earlier = nullptr;
        // When a GUID occurs twice, the later node wins. SetAt would overwrite the pointer without
        // releasing it, so the earlier reference is given back here.
        if (m_index.Lookup(guid, earlier) && earlier)
            earlier->Release();
        m_index.SetAt(guid, node.Detach()); // the index holds the reference
    }
    m_iteration = m_index.GetStartPosition();
    return TRUE;
}

// The record goes into the array in memory and reaches the file only with Save.
BOOL CPkgInfoIO::WritePkgInfo(const tagUPDATEPKGINFO* record)
{
    if (!m_writeMode || !record || !m_array)
        return FALSE;
    atl::CComPtr<IJvData> node;
    if (FAILED(Util::Data::CreateJvData(&node)) || !node)
        return FALSE;
    WritePkgRecord(record, node);
    return SUCCEEDED(m_array->AddData(node));
}

BOOL CPkgInfoIO::SetUpdateFirst(BYTE flag)
{
    return m_writeMode && m_db.SetChar(kUpdateFirst, flag);
}

BOOL CPkgInfoIO::GetUpdateFirst(BYTE& flag) const
{
    return !m_writeMode && m_db.GetChar(kUpdateFirst, flag);
}

BOOL CPkgInfoIO::Save()
{
    if (!m_writeMode || m_path.IsEmpty() || !m_array)
        return FALSE;
    if (!m_db.SetArray(kPkgList, m_array))
        return FALSE;
    return m_db.Save(m_path);
}

BOOL CPkgInfoIO::ReadPkgInfo(const CString& guid, tagUPDATEPKGINFO* record) const
{
    if (m_writeMode || !m_array || !record)
        return FALSE;
    IJvData* node = nullptr;
    if (!m_index.Lookup(guid, node) || !node)
        return FALSE;
    return ReadPkgRecord(node, record);
}

// A value missing from the node is not reported, so pass a fresh summary, whose numbers start at
// 0.
void CPkgInfoIO::ReadSummary(IJvDataRead* node, tagPKGSUMMARY& s)
{
    GetDataChar(node, L"cPACKAGE_ASSISTFLAG", s.assistFlag);
    GetDataChar(node, L"cPACKAGE_TYPE", s.type);
    GetDataString(node, L"strPACKAGE_GUID", s.guid);
    GetDataDWord(node, L"dwPACKAGE_VERSION", s.version);
    GetDataWord(node, L"wPACKAGE_WPATCHNUM", s.patchNum);
    GetDataDWord(node, L"dwPACKAGE_KBNUM", s.kbNum);
    GetDataString(node, L"strPACKAGE_MODULETYPEGUID", s.moduleTypeGuid);
    GetDataString(node, L"strPACKAGE_REAL_DEPENDENCYLIST", s.realDependencyList);
}

// Needs no mode check: OpenForWrite empties the index, so the lookup fails in write mode.
BOOL CPkgInfoIO::GetPkgSummary(const CString& guid, tagPKGSUMMARY& summary) const
{
    IJvData* node = nullptr;
    if (!m_index.Lookup(guid, node) || !node)
        return FALSE;
    ReadSummary(node, summary);
    return TRUE;
}

void CPkgInfoIO::ResetPkgIteration()
{
    m_iteration = m_index.GetStartPosition();
}

// Goes through the index in hash order, not in the order of the list. After the last package
// m_iteration is null and the next call returns FALSE, until ResetPkgIteration starts again.
BOOL CPkgInfoIO::GetNextPkgSummary(tagPKGSUMMARY& summary)
{
    if (!m_iteration)
        return FALSE;
    CString key;
    IJvData* node = nullptr;
    m_index.GetNextAssoc(m_iteration, key, node);
    if (!node)
        return FALSE;
    ReadSummary(node, summary);
    return TRUE;
}
