/*
 * Keeps one data tree in memory, with a cursor that moves through its nodes, and carries whole
 * trees to and from disk. m_stack runs from the root to the entered node, and m_current is the
 * node of its last entry; the member getters and setters work there. LeaveNode puts a child into
 * its parent, so Save folds every entered node back before it writes. The member getters pass
 * m_current to the free ones, which do the type check. The path helpers at the end wrap Open and
 * Save for owners that remember a path of their own.
 */
#include "DBOperation.h"

#include "FileUtil.h"

#include <vector>

namespace {

BOOL DefaultWrite(HANDLE file, const void* data, DWORD size, DWORD* written)
{
    return WriteFile(file, data, size, written, nullptr);
}

// One pointer serves every CDBOperation in the process, so a test that replaces it must restore it
// with null afterwards.
CDBOperation::PFN_WRITE g_write = DefaultWrite;

// The stored type must be exactly the one asked for.
bool HasType(IJvDataRead* node, LPCWSTR key, DWORD type)
{
    // Null nodes and keys are caught here, so getters can call this first and use both without a
    // check of their own.
    if (!node || !key)
        return false;
    DWORD stored = 0;
    return SUCCEEDED(node->GetType(key, &stored)) && stored == type;
}

CString TempPathFor(const CString& path)
{
    // "data.db" becomes "data.db.tmp" in the same folder, so the final move stays on one volume
    // and is a rename.
    return path + L".tmp";
}

// Copies the text (a null BSTR is empty) and frees it.
CString TakeBstr(BSTR text)
{
    // The length comes from the BSTR itself, so zero characters inside the text are kept.
    CString value(text ? text : L"", text ? int(SysStringLen(text)) : 0);
    SysFreeString(text);
    return value;
}

// One scalar value of exactly the given type; on a failed read the output is zeroed.
template <typename Stored, typename Out, typename Getter>
BOOL GetScalar(IJvDataRead* node, LPCWSTR key, DWORD type, Getter get, Out& value)
{
    // Returns before value is touched, so a caller can load a default first and keep it when the
    // key is missing or has another type.
    if (!HasType(node, key, type))
        return FALSE;
    Stored v = 0;
    if (FAILED((node->*get)(key, &v)))
    {
        value = 0;
        return FALSE;
    }
    // Stored and Out differ for characters: a BYTE 200 that SetChar stored as char -56 is turned
    // back into 200 here.
    value = Out(v);
    return TRUE;
}

}  // namespace

CDBOperation::CDBOperation() {}

CDBOperation::~CDBOperation()
{
    Close();
}

void CDBOperation::SetWriteFunctionForTest(PFN_WRITE write)
{
    g_write = write ? write : DefaultWrite;
}

void CDBOperation::PushEntry(const CString& key, IJvData* node)
{
    // The stack owns the entry until LeaveNode or Close deletes it; the entry holds its own
    // reference to the node.
    tagNqDataInfo* entry = new tagNqDataInfo;
    entry->key = key;
    entry->node = node;
    m_stack.AddTail(entry);
}

void CDBOperation::Close()
{
    // Entered nodes are dropped without being put into their parents, so unsaved work is lost.
    // m_path is kept.
    m_current.Release();
    while (!m_stack.IsEmpty())
        delete m_stack.RemoveTail();
}

BOOL CDBOperation::CreateNew()
{
    if (m_current)
        return FALSE;
    atl::CComPtr<IJvData> root;
    if (FAILED(Util::Data::CreateJvData(&root)) || !root)
        return FALSE;
    m_current = root;
    PushEntry(CString(), root);
    return TRUE;
}

BOOL CDBOperation::Open(const CString& path)
{
    Close();
    // Set before loading, so that after a failed load a Save without an argument creates the file
    // at this path.
    m_path = path;
    atl::CComPtr<IJvData> root;
    if (!LoadTree(path, &root))
    {
        CreateNew();
        return FALSE;
    }
    m_current = root;
    PushEntry(CString(), root);
    return TRUE;
}

BOOL CDBOperation::Save(const CString& path)
{
    // WriteTree below needs m_current to be the root, which is true only after all nodes are left.
    // A caller that was inside a node is at the root after Save and must enter it again.
    if (!LeaveAll())
        return FALSE;
    if (!path.IsEmpty())
        m_path = path;
    if (m_path.IsEmpty())
        return FALSE;
    return WriteTree(m_path, m_current);
}

BOOL CDBOperation::LoadTree(const CString& path, IJvData** node)
{
    if (!node)
        return FALSE;
    *node = nullptr;
    if (path.IsEmpty())
        return FALSE;
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    // INVALID_FILE_SIZE is also a possible low half of a real size, so the last error decides. A
    // non-zero high half means 4 GiB or more, which the DWORD size used below cannot hold.
    if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 ||
        SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    {
        CloseHandle(file);
        return FALSE;
    }
    std::vector<BYTE> bytes;
    // The size comes from the file and may be too big to allocate; the exception is caught here so
    // that the handle is still closed.
    try
    {
        bytes.resize(size);
    }
    catch (...)
    {
        CloseHandle(file);
        return FALSE;
    }
    DWORD read = 0;
    BOOL ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    CloseHandle(file);
    if (!ok)
        return FALSE;

    // The caller's pointer stays null until the content has loaded completely; Detach then hands
    // over the reference, which the caller must release.
    atl::CComPtr<IJvData> tree;
    if (FAILED(Util::Data::CreateJvData(&tree)) || !tree)
        return FALSE;
    if (FAILED(tree->LoadBinary(size, bytes.data())))
        return FALSE;
    *node = tree.Detach();
    return TRUE;
}

BOOL CDBOperation::WriteTree(const CString& path, IJvData* node)
{
    if (!node || path.IsEmpty())
        return FALSE;

    // The tree is turned into bytes before any file is created, so a failure here leaves the disk
    // untouched.
    atl::CComPtr<IJvBuffer> buffer;
    if (FAILED(Util::Data::CreateJvBuffer(&buffer)) || !buffer)
        return FALSE;
    if (FAILED(node->SaveBinary(buffer)))
        return FALSE;

    // The old file stays in place until the new content is complete on disk.
    const CString temp = TempPathFor(path);
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD size = buffer->GetSize();
    DWORD written = 0;
    BOOL ok = size == 0 || (g_write(file, buffer->GetData(), size, &written) && written == size);
    buffer.Release();
    // Flushed before the move, so the target name is not given to content that is still only in
    // the cache.
    if (ok)
        ok = FlushFileBuffers(file);
    // Must come before the move: the handle was opened without sharing and would block the rename.
    CloseHandle(file);
    if (ok)
        ok = MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temp);
    return ok;
}

BOOL CDBOperation::EnterNode(const CString& key)
{
    if (!m_current)
        return FALSE;
    atl::CComPtr<IJvData> child;
    // A key that holds another type is treated like a missing one and gets a new, empty child.
    // That child is not in the parent until LeaveNode puts it there.
    if (HasType(m_current, key, JVDT_DATA))
    {
        if (FAILED(m_current->GetData(key, &child)) || !child)
            return FALSE;
    }
    else if (FAILED(Util::Data::CreateJvData(&child)) || !child)
        return FALSE;
    PushEntry(key, child);
    m_current = child;
    return TRUE;
}

BOOL CDBOperation::LeaveNode()
{
    // The root has no parent and cannot be left.
    if (m_stack.GetCount() < 2)
        return FALSE;
    tagNqDataInfo* top = m_stack.GetTail();
    POSITION below = m_stack.GetTailPosition();
    m_stack.GetPrev(below);
    tagNqDataInfo* parent = m_stack.GetAt(below);
    // On failure nothing is popped, so the child stays current and the call can be repeated. With
    // root, A and B on the stack, success puts B into A under B's key and makes A current.
    if (FAILED(parent->node->PutData(top->key, top->node)))
        return FALSE;
    m_stack.RemoveTail();
    delete top;
    m_current = parent->node;
    return TRUE;
}

BOOL CDBOperation::LeaveAll()
{
    while (m_stack.GetCount() > 1)
        if (!LeaveNode())
            return FALSE;
    return TRUE;
}

BOOL CDBOperation::GetBool(LPCWSTR key, BOOL& value) const { return GetDataBool(m_current, key, value); }
BOOL CDBOperation::GetChar(LPCWSTR key, BYTE& value) const { return GetDataChar(m_current, key, value); }
BOOL CDBOperation::GetWord(LPCWSTR key, WORD& value) const { return GetDataWord(m_current, key, value); }
BOOL CDBOperation::GetDWord(LPCWSTR key, DWORD& value) const { return GetDataDWord(m_current, key, value); }
BOOL CDBOperation::GetString(LPCWSTR key, CString& value) const { return GetDataString(m_current, key, value); }

BOOL CDBOperation::GetArray(LPCWSTR key, IJvArray** array) const
{
    if (!array || !HasType(m_current, key, JVDT_ARRAY))
        return FALSE;
    IJvArray* result = nullptr;
    if (FAILED(m_current->GetArray(key, &result)) || !result)
    {
        *array = nullptr;
        return FALSE;
    }
    *array = result;
    return TRUE;
}

BOOL CDBOperation::SetBool(LPCWSTR key, BOOL value) { return m_current && SUCCEEDED(m_current->PutBOOL(key, value)); }
BOOL CDBOperation::SetChar(LPCWSTR key, BYTE value)
{
    return m_current && SUCCEEDED(m_current->PutChar(key, char(value)));
}
BOOL CDBOperation::SetWord(LPCWSTR key, WORD value) { return m_current && SUCCEEDED(m_current->PutWORD(key, value)); }
BOOL CDBOperation::SetDWord(LPCWSTR key, DWORD value)
{
    return m_current && SUCCEEDED(m_current->PutDWORD(key, value));
}
BOOL CDBOperation::SetString(LPCWSTR key, LPCWSTR value)
{
    return m_current && SUCCEEDED(m_current->PutString(key, value ? value : L""));
}
BOOL CDBOperation::SetArray(LPCWSTR key, IJvArray* array)
{
    return m_current && array && SUCCEEDED(m_current->PutArray(key, array));
}

BOOL CDBOperation::GetStringList(LPCWSTR key, CStringList& list) const
{
    atl::CComPtr<IJvArray> array;
    if (!GetArray(key, &array))
        return FALSE;
    const int count = array->GetCount();
    for (int i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        // An entry that cannot be read is skipped, and the result is still TRUE; the list may be
        // shorter than the array.
        if (SUCCEEDED(array->GetString(i, &text)))
            list.AddTail(TakeBstr(text));
    }
    return TRUE;
}

BOOL CDBOperation::SetStringList(LPCWSTR key, const CStringList& list, BOOL append)
{
    atl::CComPtr<IJvArray> array;
    // Appending without a stored array falls through to a new one. With "a" stored and the items
    // "b", "" and "c", append gives a, b, c; otherwise the new array holds b, c.
    if (!append || !GetArray(key, &array))
    {
        if (FAILED(Util::Data::CreateJvArray(&array)) || !array)
            return FALSE;
    }
    for (POSITION pos = list.GetHeadPosition(); pos;)
    {
        const CString& item = list.GetNext(pos);
        if (!item.IsEmpty())
            array->AddString(item);
    }
    return SetArray(key, array);
}

BOOL CDBOperation::RemoveKey(LPCWSTR key)
{
    if (!m_current || !key)
        return FALSE;
    DWORD type = 0;
    // Remove needs the stored type, so it is looked up first; JVDT_NONE counts as a missing key.
    if (FAILED(m_current->GetType(key, &type)) || type == JVDT_NONE)
        return FALSE;
    return SUCCEEDED(m_current->Remove(key, type));
}

// Free typed getters

BOOL GetDataBool(IJvDataRead* node, LPCWSTR key, BOOL& value)
{
    return GetScalar<BOOL>(node, key, JVDT_BOOL, &IJvDataRead::GetBOOL, value);
}

BOOL GetDataChar(IJvDataRead* node, LPCWSTR key, BYTE& value)
{
    return GetScalar<char>(node, key, JVDT_CHAR, &IJvDataRead::GetChar, value);
}

BOOL GetDataWord(IJvDataRead* node, LPCWSTR key, WORD& value)
{
    return GetScalar<WORD>(node, key, JVDT_WORD, &IJvDataRead::GetWORD, value);
}

BOOL GetDataDWord(IJvDataRead* node, LPCWSTR key, DWORD& value)
{
    return GetScalar<DWORD>(node, key, JVDT_DWORD, &IJvDataRead::GetDWORD, value);
}

BOOL GetDataInt(IJvDataRead* node, LPCWSTR key, int& value)
{
    return GetScalar<int>(node, key, JVDT_INT, &IJvDataRead::GetInt, value);
}

BOOL GetDataString(IJvDataRead* node, LPCWSTR key, CString& value)
{
    if (!HasType(node, key, JVDT_STRING))
        return FALSE;
    BSTR text = nullptr;
    if (FAILED(node->GetString(key, &text)))
    {
        value.Empty();
        return FALSE;
    }
    value = TakeBstr(text);
    return TRUE;
}

BOOL GetDataBuffer(IJvDataRead* node, LPCWSTR key, void* dest, int size)
{
    // A size of 0 with a null dest is allowed and only tests that a binary value exists under the
    // key.
    if (size < 0 || (size > 0 && !dest) || !HasType(node, key, JVDT_BINARY))
        return FALSE;
    DWORD stored = 0;
    if (FAILED(node->GetBinary(key, nullptr, 0, &stored)))
        return FALSE;
    // With 10 bytes stored and size 4, four are copied. With 4 stored and size 10, four are copied
    // and the other six bytes of dest stay as they were; the caller is not told the count.
    DWORD copy = stored < DWORD(size) ? stored : DWORD(size);
    if (copy > 0 && FAILED(node->GetBinary(key, dest, copy, nullptr)))
        return FALSE;
    return TRUE;
}

// Files kept at a remembered path

BOOL OpenDbFile(CDBOperation& db, const CString& path, CString& openedPath)
{
    openedPath = path;
    if (!db.Open(path))
    {
        // Only the owner's copy is cleared; db itself still remembers the path.
        openedPath.Empty();
        return FALSE;
    }
    return TRUE;
}

BOOL PrepareDbSave(const CString& path, CString& savePath)
{
    // An empty path keeps the one already in savePath, which is how a plain save differs from
    // saving under a new name.
    if (!path.IsEmpty())
        savePath = path;
    if (savePath.IsEmpty())
        return FALSE;
    if (!EnsureFolders(savePath))
    {
        savePath.Empty();
        return FALSE;
    }
    return TRUE;
}

BOOL SaveDbFile(CDBOperation& db, CString& savePath)
{
    if (!db.Save(savePath))
    {
        savePath.Empty();
        return FALSE;
    }
    return TRUE;
}
