// An always-empty metadata node that records every name asked of it, so a test can see which
// attributes a class's markup reading asks for.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>

#include "jv/JvData.h"

// Stands in for a node in which no attribute is set. The getters that take a name pass it to Miss
// and fail, so the reading code follows its path for absent values and goes on to ask for the next
// name. Nothing can be stored, so the answers stay the same however often the node is read.
class RecordingNode : public IJvData {
public:
    // A set, so a name asked for several times appears once, in sorted order and not in the order
    // of asking.
    std::set<std::wstring> asked;
    // How each name was read first (the getter), for messages.
    std::map<std::wstring, std::wstring> how;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Reaching zero deletes nothing, so the node must outlive every pointer the code under test
    // keeps to it.
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; } // lives on the test's stack
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        // All three interfaces answer with the same pointer, and the caller owns the reference
        // added here.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IJvDataRead) || IsEqualIID(iid, IID_IJvData)) {
            *out = static_cast<IJvData *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    // With a count of zero, code that walks the node by index finds nothing to visit. The index
    // getters fail too and record nothing, as they are given no name.
    int STDMETHODCALLTYPE GetCount() override { return 0; }
    HRESULT STDMETHODCALLTYPE GetNameAt(int, BSTR *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetNameRefAt(int, LPCWSTR *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetType(LPCWSTR n, DWORD *t) override
    {
        // The type is cleared before the failure, so a caller that ignores the result reads 0 and
        // not an unset value.
        if (t)
            *t = 0;
        return Miss(n, L"GetType");
    }
    HRESULT STDMETHODCALLTYPE GetTypeAt(int, DWORD *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE CheckType(LPCWSTR n, DWORD) override { return Miss(n, L"CheckType"); }
    // The comma operator runs Miss for its recording, drops its E_FAIL and answers FALSE. Code
    // that checks HasKey before reading therefore leaves "HasKey" as the getter in how.
    BOOL STDMETHODCALLTYPE HasKey(LPCWSTR n) override { return Miss(n, L"HasKey"), FALSE; }
    // This getter and those below leave their output parameters untouched, so a default the caller
    // set beforehand survives, and a caller that reads an output without checking the result sees
    // whatever it held before.
    HRESULT STDMETHODCALLTYPE GetBOOL(LPCWSTR n, BOOL *) override { return Miss(n, L"GetBOOL"); }
    HRESULT STDMETHODCALLTYPE GetChar(LPCWSTR n, char *) override { return Miss(n, L"GetChar"); }
    HRESULT STDMETHODCALLTYPE GetByte(LPCWSTR n, BYTE *) override { return Miss(n, L"GetByte"); }
    HRESULT STDMETHODCALLTYPE GetWORD(LPCWSTR n, WORD *) override { return Miss(n, L"GetWORD"); }
    HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR n, DWORD *) override { return Miss(n, L"GetDWORD"); }
    HRESULT STDMETHODCALLTYPE GetInt(LPCWSTR n, int *) override { return Miss(n, L"GetInt"); }
    HRESULT STDMETHODCALLTYPE GetDouble(LPCWSTR n, double *) override { return Miss(n, L"GetDouble"); }
    HRESULT STDMETHODCALLTYPE GetGUID(LPCWSTR n, GUID *) override { return Miss(n, L"GetGUID"); }
    HRESULT STDMETHODCALLTYPE GetString(LPCWSTR n, BSTR *) override { return Miss(n, L"GetString"); }
    HRESULT STDMETHODCALLTYPE GetStringRef(LPCWSTR n, LPCWSTR *, int *) override { return Miss(n, L"GetStringRef"); }
    HRESULT STDMETHODCALLTYPE GetBuffer(LPCWSTR n, IJvBuffer **, DWORD *) override { return Miss(n, L"GetBuffer"); }
    HRESULT STDMETHODCALLTYPE GetBinary(LPCWSTR n, void *, DWORD, DWORD *) override { return Miss(n, L"GetBinary"); }
    HRESULT STDMETHODCALLTYPE GetTypedValue(LPCWSTR n, IJvTypedValue **) override { return Miss(n, L"GetTypedValue"); }
    HRESULT STDMETHODCALLTYPE GetInterface(LPCWSTR n, REFIID, void **) override { return Miss(n, L"GetInterface"); }
    HRESULT STDMETHODCALLTYPE GetInterfaceIID(LPCWSTR n, IID *) override { return Miss(n, L"GetInterfaceIID"); }
    // No child node is ever handed out, so only the name of the child is recorded, not the names
    // that would be read inside it.
    HRESULT STDMETHODCALLTYPE GetData(LPCWSTR n, IJvData **) override { return Miss(n, L"GetData"); }
    HRESULT STDMETHODCALLTYPE GetArray(LPCWSTR n, IJvArray **) override { return Miss(n, L"GetArray"); }
    // Copying or merging a node without entries succeeds and leaves the target as it was.
    HRESULT STDMETHODCALLTYPE CopyTo(IJvData *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MergeInto(IJvData *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SaveBinary(IJvBuffer *) override { return E_FAIL; }

    // The writers refuse and do not record their names, so asked holds only names that were read
    // or checked for.
    HRESULT STDMETHODCALLTYPE PutBOOL(LPCWSTR, BOOL) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutChar(LPCWSTR, char) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutByte(LPCWSTR, BYTE) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutWORD(LPCWSTR, WORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutDWORD(LPCWSTR, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutInt(LPCWSTR, int) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutDouble(LPCWSTR, double) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutGUID(LPCWSTR, REFGUID) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutString(LPCWSTR, LPCWSTR) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutStringLen(LPCWSTR, LPCWSTR, int) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutName(LPCWSTR, LPCWSTR) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutBuffer(LPCWSTR, IJvBuffer *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutBinary(LPCWSTR, const void *, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutTypedValue(LPCWSTR, IJvTypedValue *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutInterface(LPCWSTR, REFIID, IUnknown *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutData(LPCWSTR, IJvData *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PutArray(LPCWSTR, IJvArray *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Remove(LPCWSTR, DWORD) override { return E_FAIL; }
    // Succeeds because there is nothing to remove; the recorded names stay.
    HRESULT STDMETHODCALLTYPE RemoveAll() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LoadBinary(DWORD, const BYTE *) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE LoadBuffer(IJvBuffer *) override { return E_FAIL; }

private:
    HRESULT Miss(LPCWSTR name, LPCWSTR getter)
    {
        if (name) {
            asked.insert(name);
            // emplace does not overwrite an existing entry, so the first getter wins: HasKey
            // followed by GetInt on the same name leaves "HasKey".
            how.emplace(name, getter);
        }
        return E_FAIL;
    }
    // Starts at 1 for the owner on the stack, so balanced AddRef and Release calls never bring it
    // to zero.
    ULONG m_refs = 1;
};
