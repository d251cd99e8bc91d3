/*
 * Wraps the Win32 registry calls around a shared CRegistryHandle. The constructors open or adopt
 * an HKEY and FromHandle wraps it; copies share that wrapper through AddRef and Release instead of
 * opening the key again. Operations fetch the raw key with GetKey and hand the API's return code
 * to Check, which turns a failure into CExceptionBase. HasSubKey and KeyExists answer FALSE
 * instead.
 */
#include "RegistryKey.h"

#include <new>

namespace {

const wchar_t kOpenText[] = L"CRegistryKey::CRegistryKey(HKEY hKey ...)";
const wchar_t kQueryText[] = L"CRegistryKey::QueryValue()";
const wchar_t kSetText[] = L"CRegistryKey::SetValue()";

void Check(LONG rc, const wchar_t* where)
{
    // Registry functions return their error code directly, so rc is used and not GetLastError.
    if (rc != ERROR_SUCCESS)
        throw CExceptionBase(where, DWORD(rc));
}

}  // namespace

CRegistryHandle* CRegistryKey::FromHandle(HKEY key, BOOL closeOnFailure)
{
    // A throwing new would leave before the key could be closed; nothrow keeps control here.
    CRegistryHandle* handle = new (std::nothrow) CRegistryHandle(key);
    if (!handle)
    {
        // closeOnFailure decides who owns the key after the exception: with FALSE it is still the
        // caller's to close.
        if (closeOnFailure && key)
            RegCloseKey(key);
        throw CExceptionBase(L"CRegistryKey::FromHandle()", ERROR_NOT_ENOUGH_MEMORY);
    }
    return handle;
}

CRegistryKey::CRegistryKey(HKEY key) : m_handle(FromHandle(key, TRUE)) {}

CRegistryKey::CRegistryKey(HKEY parent, const wchar_t* subKey, REGSAM access) : m_handle(nullptr)
{
    HKEY key = nullptr;
    Check(RegOpenKeyExW(parent, subKey, 0, access, &key), kOpenText);
    m_handle = FromHandle(key, TRUE);
}

CRegistryKey::CRegistryKey(const CRegistryKey& other) : m_handle(CRegistryHandle::AddRef(other.m_handle)) {}

CRegistryKey& CRegistryKey::operator=(const CRegistryKey& other)
{
    if (this != &other)
    {
        // The new reference is taken before the old one is released, so the count cannot reach
        // zero in between when both objects share one handle.
        CRegistryHandle* old = m_handle;
        m_handle = CRegistryHandle::AddRef(other.m_handle);
        if (old)
            old->Release();
    }
    return *this;
}

CRegistryKey::~CRegistryKey()
{
    if (m_handle)
        m_handle = m_handle->Release();
}

CRegistryKey CRegistryKey::OpenSubKey(const wchar_t* subKey, REGSAM access) const
{
    return CRegistryKey(GetKey(), subKey, access);
}

CRegistryKey CRegistryKey::CreateKey(const wchar_t* subKey, const wchar_t* className, DWORD options, REGSAM access,
                                     LPSECURITY_ATTRIBUTES security, BOOL* existed) const
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // An existing key is opened, not refused; disposition tells the two cases apart. The cast is
    // there because the API declares the class name as a non-const pointer.
    Check(RegCreateKeyExW(GetKey(), subKey, 0, const_cast<wchar_t*>(className ? className : L""), options, access,
                          security, &key, &disposition),
          L"CRegistryKey::CreateKey()");
    if (existed)
        *existed = disposition == REG_OPENED_EXISTING_KEY ? 1 : 0;
    return CRegistryKey(key);
}

void CRegistryKey::DeleteKey(const wchar_t* subKey) const
{
    // RegDeleteKeyW refuses a key that still has sub-keys; DeleteKeyTree removes those first.
    Check(RegDeleteKeyW(GetKey(), subKey), L"CRegistryKey::DeleteKey()");
}

void CRegistryKey::DeleteValue(const wchar_t* name) const
{
    Check(RegDeleteValueW(GetKey(), name), L"CRegistryKey::DeleteValue()");
}

void CRegistryKey::FlushKey() const
{
    Check(RegFlushKey(GetKey()), L"CRegistryKey::FlushKey()");
}

BOOL CRegistryKey::QueryValue(const wchar_t* name, std::wstring& text) const
{
    DWORD type = REG_NONE, size = 0;
    // Without a buffer the call gives just type and size. A missing value fails here and throws;
    // it does not return FALSE.
    Check(RegQueryValueExW(GetKey(), name, nullptr, &type, nullptr, &size), kQueryText);
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return FALSE;
    // The extra character makes room for an odd byte count: 5 bytes give 2 + 1 characters, a
    // 6-byte buffer.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = size;
    if (size > 0)
        Check(RegQueryValueExW(GetKey(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &read),
              kQueryText);
    // The stored terminator is not part of the text.
    size_t chars = read / sizeof(wchar_t);
    // Stored strings may have no terminator or several, so trailing nulls are counted off: "ab"
    // stored in 6 bytes reads as 3 characters and ends as 2.
    while (chars > 0 && value[chars - 1] == L'\0')
        --chars;
    value.resize(chars);
    text.swap(value);
    return TRUE;
}

BOOL CRegistryKey::QueryValue(const wchar_t* name, DWORD& value) const
{
    DWORD type = REG_NONE, size = 0;
    Check(RegQueryValueExW(GetKey(), name, nullptr, &type, nullptr, &size), kQueryText);
    if (type != REG_DWORD && type != REG_DWORD_BIG_ENDIAN)
        return FALSE;
    // The registry does not tie a type to a length, so the size is checked here; no API call
    // failed, hence code 0.
    if (size != sizeof(DWORD))
        throw CExceptionBase(kQueryText, 0);
    DWORD data = 0;
    Check(RegQueryValueExW(GetKey(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size), kQueryText);
    value = data;
    return TRUE;
}

BOOL CRegistryKey::QueryValue(const wchar_t* name, std::string& bytes, DWORD* size) const
{
    DWORD type = REG_NONE, length = 0;
    Check(RegQueryValueExW(GetKey(), name, nullptr, &type, nullptr, &length), kQueryText);
    if (type != REG_BINARY && type != REG_NONE)
        return FALSE;
    std::string data(length, '\0');
    if (length > 0)
        Check(RegQueryValueExW(GetKey(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &length),
              kQueryText);
    data.resize(length);
    bytes.swap(data);
    if (size)
        *size = length;
    return TRUE;
}

void CRegistryKey::SetValue(const wchar_t* name, const BYTE* data, DWORD size) const
{
    Check(RegSetValueExW(GetKey(), name, 0, REG_BINARY, data, size), kSetText);
}

void CRegistryKey::SetValue(const wchar_t* name, const wchar_t* text, DWORD type) const
{
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw CExceptionBase(kSetText, ERROR_INVALID_FLAGS);
    if (!text)
        text = L"";
    // The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
    DWORD bytes = DWORD((wcslen(text) + 1) * sizeof(wchar_t));
    Check(RegSetValueExW(GetKey(), name, 0, type, reinterpret_cast<const BYTE*>(text), bytes), kSetText);
}

void CRegistryKey::SetValue(const wchar_t* name, DWORD value, DWORD type) const
{
    if (type != REG_DWORD && type != REG_DWORD_BIG_ENDIAN)
        throw CExceptionBase(kSetText, ERROR_INVALID_FLAGS);
    Check(RegSetValueExW(GetKey(), name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
          kSetText);
}

BOOL CRegistryKey::HasSubKey(const wchar_t* subKey, REGSAM access) const
{
    HKEY key = nullptr;
    // Denied access gives FALSE too, so FALSE does not prove that the key is absent.
    if (RegOpenKeyExW(GetKey(), subKey, 0, access, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

// Works depth first: each pass empties and deletes the first sub-key until none is left. A failed
// deletion throws, which also ends the loop, and leaves the tree partly deleted.
void CRegistryKey::DeleteKeyTree(const wchar_t* subKey) const
{
    {
        CRegistryKey key = OpenSubKey(subKey, KEY_ALL_ACCESS);
        for (;;)
        {
            // Deleting shifts the indexes, so the walk starts again at the first sub-key each time.
            SubkeyIterator first = key.BeginSubkeyIteration();
            if (first == key.EndSubkeyIteration())
                break;
            std::wstring name = first.GetName();
            key.DeleteKeyTree(name.c_str());
        }
    }
    // The block above has released its key by now; Windows keeps a deleted key until its last
    // handle is closed.
    DeleteKey(subKey);
}

BOOL KeyExists(HKEY root, const wchar_t* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}
