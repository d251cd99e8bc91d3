// Reads and writes one data-tree file (".db") and gives typed access to its root by key.
#pragma once

#include "EngineMfc.h"

#include "atl/ComPtr.h"
#include "jv/JvData.h"

// One entered node: its key in the node below (empty for the root) and a reference to it.
struct tagNqDataInfo
{
    CString key;
    atl::CComPtr<IJvData> node;
};

class CDBOperation
{
public:
    CDBOperation();
    virtual ~CDBOperation();

    void Close();
    // Makes an empty root when there is none; FALSE (and nothing changed) when a tree exists.
    BOOL CreateNew();
    // On failure the path is remembered and an empty root is made, ready to be filled and saved.
    BOOL Open(const CString& path);
    // Folds entered nodes back, then writes the tree; a given path replaces the remembered one.
    BOOL Save(const CString& path = CString());

    // Whole-file reading and writing. A write goes to a temporary file beside the target that then
    // replaces it, so a failed or short write leaves the old file as it was.
    static BOOL LoadTree(const CString& path, IJvData** node);
    static BOOL WriteTree(const CString& path, IJvData* node);

    // Makes the child node under key current (created when missing); LeaveNode puts it back.
    BOOL EnterNode(const CString& key);
    BOOL LeaveNode();
    BOOL LeaveAll();

    IJvData* GetCurrentNode() const { return m_current; } // borrowed
    const CString& GetFilePath() const { return m_path; }

    // Typed access on the current node; every one is FALSE without a node.
    BOOL GetBool(LPCWSTR key, BOOL& value) const;
    BOOL SetBool(LPCWSTR key, BOOL value);
    BOOL GetChar(LPCWSTR key, BYTE& value) const;
    BOOL SetChar(LPCWSTR key, BYTE value);
    BOOL GetWord(LPCWSTR key, WORD& value) const;
    BOOL SetWord(LPCWSTR key, WORD value);
    BOOL GetDWord(LPCWSTR key, DWORD& value) const;
    BOOL SetDWord(LPCWSTR key, DWORD value);
    BOOL GetString(LPCWSTR key, CString& value) const;
    BOOL SetString(LPCWSTR key, LPCWSTR value);
    // out: a new reference the caller releases.
    BOOL GetArray(LPCWSTR key, IJvArray** array) const;
    BOOL SetArray(LPCWSTR key, IJvArray* array);
    // A string array: Get appends every entry to list (FALSE when there is no array under key); Set
    // stores the non-empty items, after the stored ones (append) or in place of them.
    BOOL GetStringList(LPCWSTR key, CStringList& list) const;
    BOOL SetStringList(LPCWSTR key, const CStringList& list, BOOL append);
    BOOL RemoveKey(LPCWSTR key);

    // Replaces the low-level write for tests that need a short or failing write. Null restores it.
    typedef BOOL (*PFN_WRITE)(HANDLE file, const void* data, DWORD size, DWORD* written);
    static void SetWriteFunctionForTest(PFN_WRITE write);

private:
    CDBOperation(const CDBOperation&) = delete;
    CDBOperation& operator=(const CDBOperation&) = delete;

    void PushEntry(const CString& key, IJvData* node);

    atl::CComPtr<IJvData> m_current;
    CString m_path;
    CList<tagNqDataInfo*, tagNqDataInfo*> m_stack;  // head is the bottom (root) entry
};

// Typed getters on any node: FALSE, output untouched, for no node, a missing key or another type.
BOOL GetDataBool(IJvDataRead* node, LPCWSTR key, BOOL& value);
BOOL GetDataChar(IJvDataRead* node, LPCWSTR key, BYTE& value);
BOOL GetDataWord(IJvDataRead* node, LPCWSTR key, WORD& value);
BOOL GetDataDWord(IJvDataRead* node, LPCWSTR key, DWORD& value);
BOOL GetDataInt(IJvDataRead* node, LPCWSTR key, int& value);
BOOL GetDataString(IJvDataRead* node, LPCWSTR key, CString& value);
// Copies at most size bytes of a buffer value.
BOOL GetDataBuffer(IJvDataRead* node, LPCWSTR key, void* dest, int size);

// A ".db" file at a path its owner remembers; the remembered path is cleared when the file cannot be
// read or written. The save is two steps so an owner can fix values up once the target is known.
BOOL OpenDbFile(CDBOperation& db, const CString& path, CString& openedPath);
// A given path replaces savePath; FALSE without a path or when its folders cannot be made.
BOOL PrepareDbSave(const CString& path, CString& savePath);
BOOL SaveDbFile(CDBOperation& db, CString& savePath);
