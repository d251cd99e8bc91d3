// A registry key whose operations throw CExceptionBase on failure.
#pragma once

#include "ExceptionBase.h"
#include "RegistryHandle.h"
#include "RegistryIterator.h"

#include <string>

class CRegistryKey
{
public:
    typedef CRegSubKeyIterator SubkeyIterator;
    typedef CRegValueIterator ValueIterator;

    static CRegistryHandle* FromHandle(HKEY key, BOOL closeOnFailure);

    // Takes ownership of an open key.
    explicit CRegistryKey(HKEY key);
    // Opens parent\subKey.
    CRegistryKey(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_ALL_ACCESS);
    CRegistryKey(const CRegistryKey& other);
    CRegistryKey& operator=(const CRegistryKey& other);
    ~CRegistryKey();

    HKEY GetKey() const { return m_handle ? m_handle->GetKey() : nullptr; }
    CRegistryHandle* GetHandle() const { return m_handle; }

    CRegistryKey OpenSubKey(const wchar_t* subKey, REGSAM access = KEY_ALL_ACCESS) const;
    CRegistryKey CreateKey(const wchar_t* subKey, const wchar_t* className = L"",
                           DWORD options = REG_OPTION_NON_VOLATILE, REGSAM access = KEY_ALL_ACCESS,
                           LPSECURITY_ATTRIBUTES security = nullptr, BOOL* existed = nullptr) const;
    void DeleteKey(const wchar_t* subKey) const;
    void DeleteValue(const wchar_t* name) const;
    void FlushKey() const;

    // A value of another type is not an error: FALSE comes back and the output is untouched.
    BOOL QueryValue(const wchar_t* name, std::wstring& text) const;
    BOOL QueryValue(const wchar_t* name, DWORD& value) const;
    BOOL QueryValue(const wchar_t* name, std::string& bytes, DWORD* size) const;

    void SetValue(const wchar_t* name, const BYTE* data, DWORD size) const;
    void SetValue(const wchar_t* name, const wchar_t* text, DWORD type = REG_SZ) const;
    void SetValue(const wchar_t* name, DWORD value, DWORD type = REG_DWORD) const;

    // Never throws.
    BOOL HasSubKey(const wchar_t* subKey, REGSAM access = KEY_READ) const;
    // Deletes subKey with everything below it.
    void DeleteKeyTree(const wchar_t* subKey) const;

    SubkeyIterator BeginSubkeyIteration() const { return SubkeyIterator(m_handle); }
    SubkeyIterator EndSubkeyIteration() const { return SubkeyIterator(); }
    ValueIterator BeginValueIteration() const { return ValueIterator(m_handle); }
    ValueIterator EndValueIteration() const { return ValueIterator(); }

private:
    CRegistryHandle* m_handle;
};

// TRUE when root\subKey opens for reading. Never throws.
BOOL KeyExists(HKEY root, const wchar_t* subKey);
