// IJvData implementation: values in insertion order, with a hash index once a node holds more than a few.
#pragma once

#include <vector>

#include "common/SmallBlocks.h"
#include "JvKey.h"
#include "jv/JvDataKeyFilter.h"
#include "JvValue.h"

class CJvDataNode final : public IJvData {
public:
    static CJvDataNode* Create();   // one reference, or null when out of memory
    // The node and its entries are small blocks of this module: a tree makes two per node, and only
    // this module's Release frees them.
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return SmallBlocks::Alloc(bytes); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { SmallBlocks::Free(block); }
    static void operator delete(void* block) noexcept { SmallBlocks::Free(block); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IJvDataRead
    int STDMETHODCALLTYPE GetCount() override;
    HRESULT STDMETHODCALLTYPE GetNameAt(int index, BSTR* pName) override;
    HRESULT STDMETHODCALLTYPE GetNameRefAt(int index, LPCWSTR* ppName) override;
    HRESULT STDMETHODCALLTYPE GetType(LPCWSTR name, DWORD* pType) override;
    HRESULT STDMETHODCALLTYPE GetTypeAt(int index, DWORD* pType) override;
    HRESULT STDMETHODCALLTYPE CheckType(LPCWSTR name, DWORD type) override;
    BOOL STDMETHODCALLTYPE HasKey(LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE GetBOOL(LPCWSTR name, BOOL* pValue) override;
    HRESULT STDMETHODCALLTYPE GetChar(LPCWSTR name, char* pValue) override;
    HRESULT STDMETHODCALLTYPE GetByte(LPCWSTR name, BYTE* pValue) override;
    HRESULT STDMETHODCALLTYPE GetWORD(LPCWSTR name, WORD* pValue) override;
    HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR name, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE GetInt(LPCWSTR name, int* pValue) override;
    HRESULT STDMETHODCALLTYPE GetDouble(LPCWSTR name, double* pValue) override;
    HRESULT STDMETHODCALLTYPE GetGUID(LPCWSTR name, GUID* pValue) override;
    HRESULT STDMETHODCALLTYPE GetString(LPCWSTR name, BSTR* pValue) override;
    HRESULT STDMETHODCALLTYPE GetStringRef(LPCWSTR name, LPCWSTR* ppValue, int* pLength) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(LPCWSTR name, IJvBuffer** ppBuffer, DWORD* pFlags) override;
    HRESULT STDMETHODCALLTYPE GetBinary(LPCWSTR name, void* pDest, DWORD cbDest, DWORD* pcbValue) override;
    HRESULT STDMETHODCALLTYPE GetTypedValue(LPCWSTR name, IJvTypedValue** ppValue) override;
    HRESULT STDMETHODCALLTYPE GetInterface(LPCWSTR name, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetInterfaceIID(LPCWSTR name, IID* pIID) override;
    HRESULT STDMETHODCALLTYPE GetData(LPCWSTR name, IJvData** ppData) override;
    HRESULT STDMETHODCALLTYPE GetArray(LPCWSTR name, IJvArray** ppArray) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IJvData* pDest) override;
    HRESULT STDMETHODCALLTYPE MergeInto(IJvData* pDest) override;
    HRESULT STDMETHODCALLTYPE SaveBinary(IJvBuffer* pOut) override;

    // IJvData
    HRESULT STDMETHODCALLTYPE PutBOOL(LPCWSTR name, BOOL value) override;
    HRESULT STDMETHODCALLTYPE PutChar(LPCWSTR name, char value) override;
    HRESULT STDMETHODCALLTYPE PutByte(LPCWSTR name, BYTE value) override;
    HRESULT STDMETHODCALLTYPE PutWORD(LPCWSTR name, WORD value) override;
    HRESULT STDMETHODCALLTYPE PutDWORD(LPCWSTR name, DWORD value) override;
    HRESULT STDMETHODCALLTYPE PutInt(LPCWSTR name, int value) override;
    HRESULT STDMETHODCALLTYPE PutDouble(LPCWSTR name, double value) override;
    HRESULT STDMETHODCALLTYPE PutGUID(LPCWSTR name, REFGUID value) override;
    HRESULT STDMETHODCALLTYPE PutString(LPCWSTR name, LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE PutStringLen(LPCWSTR name, LPCWSTR value, int length) override;
    HRESULT STDMETHODCALLTYPE PutName(LPCWSTR name, LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE PutBuffer(LPCWSTR name, IJvBuffer* pBuffer) override;
    HRESULT STDMETHODCALLTYPE PutBinary(LPCWSTR name, const void* pv, DWORD cb) override;
    HRESULT STDMETHODCALLTYPE PutTypedValue(LPCWSTR name, IJvTypedValue* pValue) override;
    HRESULT STDMETHODCALLTYPE PutInterface(LPCWSTR name, REFIID riid, IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE PutData(LPCWSTR name, IJvData* pData) override;
    HRESULT STDMETHODCALLTYPE PutArray(LPCWSTR name, IJvArray* pArray) override;
    HRESULT STDMETHODCALLTYPE Remove(LPCWSTR name, DWORD type) override;
    HRESULT STDMETHODCALLTYPE RemoveAll() override;
    HRESULT STDMETHODCALLTYPE LoadBinary(DWORD cb, const BYTE* pBytes) override;
    HRESULT STDMETHODCALLTYPE LoadBuffer(IJvBuffer* pBuffer) override;

    // Inside the library
    struct Entry {
        JvKey key;
        JvValue value;
    };
    const JvValue* Find(LPCWSTR name) const;
    const JvValue* FindN(const wchar_t* name, size_t len) const;
    // Stores a value under a key (moved in); false when out of memory. A key given by length may hold zeros.
    bool Set(const wchar_t* name, size_t len, JvValue&& v);
    bool AddUnique(const wchar_t* name, size_t len, JvValue&& v);   // false when the key exists
    // Appends under a key the caller made (a reader that resolves each name once): S_FALSE when the
    // key exists (nothing stored), E_OUTOFMEMORY.
    HRESULT AddNew(JvKey&& key, JvValue&& v);
    size_t Size() const { return m_entries.size(); }
    const Entry& At(size_t i) const { return m_entries[i]; }
    void Swap(CJvDataNode& other);
    bool CopyContentFrom(const CJvDataNode& src, int depth);          // replacing same keys
    bool MergeContentFrom(const CJvDataNode& src, int depth);         // keeping existing keys
    bool MoveContentTo(CJvDataNode& dest);                            // empties this node; false when out of memory
    void Reserve(size_t n);

    // A node of this library behind an interface pointer, or null for a foreign implementation.
    static CJvDataNode* FromInterface(IUnknown* p);
    const JvKeyFilter* KeyFilter() const { return &m_keyFilter; }

private:
    CJvDataNode();
    ~CJvDataNode();
    int IndexOf(const wchar_t* name, size_t len, unsigned hash) const;
    int Scan(const wchar_t* name, size_t len, unsigned hash) const; // IndexOf once the key filter let the name by
    void RebuildIndex();
    bool Push(JvKey&& key, JvValue&& v); // a key not in the node yet
    void RebuildKeyFilter();
    // Stores (moves in) a value a JvValueAccess::Make* call filled, or returns the error that call made.
    HRESULT PutValue(LPCWSTR name, HRESULT made, JvValue& v);

    LONG m_refs;
    const void* m_module;   // identifies this module's copy of the class
    using Entries = std::vector<Entry, SmallBlocks::Allocator<Entry>>;
    Entries m_entries;
    std::vector<int> m_index;   // open addressing over m_entries (empty while the node is small)
    JvKeyFilter m_keyFilter;    // JvKeyFilterBits of every key (jv/JvDataKeyFilter.h)
};

unsigned JvHashKey(const wchar_t* p, size_t n);
