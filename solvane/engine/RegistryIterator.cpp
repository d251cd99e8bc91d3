/*
 * Walks the sub-keys or values of a registry key by index. The base class holds a counted
 * reference to the key, and Advance asks the derived GetNextItem for the item at m_index, then
 * steps the index, so it is already one past the item whose name is held. At the end the handle is
 * dropped and the index zeroed, which makes the iterator equal to a default-built one. The derived
 * constructors size their buffers from the key's own maxima, and GetNextItem grows them if an item
 * has become longer since; other registry errors are thrown.
 */
#include "RegistryIterator.h"

#include "ExceptionBase.h"

#include <string.h>

namespace {
// Allows four reads in all: retries 0, 1 and 2 grow the buffers, and a fourth "more data" answer
// throws.
const int kMaxGrowRetries = 3;
}

CRegistryIterator::CRegistryIterator(CRegistryHandle* handle)
    : m_handle(CRegistryHandle::AddRef(handle)), m_index(0)
{
}

CRegistryIterator::CRegistryIterator(const CRegistryIterator& other)
    : m_handle(CRegistryHandle::AddRef(other.m_handle)), m_index(other.m_index)
{
}

CRegistryIterator& CRegistryIterator::operator=(const CRegistryIterator& other)
{
    if (this != &other)
    {
        // The new reference is taken before the old one is dropped, so the count cannot touch zero
        // in between when both iterators hold the same handle.
        CRegistryHandle* old = m_handle;
        m_handle = CRegistryHandle::AddRef(other.m_handle);
        m_index = other.m_index;
        if (old)
            old->Release();
    }
    return *this;
}

CRegistryIterator::~CRegistryIterator()
{
    if (m_handle)
        m_handle = m_handle->Release();
}

void CRegistryIterator::Advance()
{
    if (!m_handle)
        return;
    // If this throws, handle and index are unchanged and the same item can be asked for again. An
    // empty key fails at index 0 and becomes the end at once.
    if (GetNextItem(m_index))
    {
        ++m_index;
        return;
    }
    m_handle = m_handle->Release();
    m_index = 0;
}

// Sub-keys

CRegSubKeyIteratorImpl::CRegSubKeyIteratorImpl(CRegistryHandle* key) : CRegistryIterator(key)
{
    if (!m_handle)
        return;
    DWORD subKeys = 0, longest = 0;
    LONG rc = RegQueryInfoKeyW(m_handle->GetKey(), nullptr, nullptr, nullptr, &subKeys, &longest, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
    {
        // The base destructor still runs when this constructor throws; the null stored here keeps
        // it from releasing the handle a second time.
        m_handle = m_handle->Release();
        throw CExceptionBase(L"CRegSubKeyIteratorImpl::CRegSubKeyIteratorImpl(CRegistryHandle *pKey)", rc);
    }
    // The reported length leaves out the terminator: a longest name of 12 needs 13 characters.
    m_buffer.assign(longest + 1, L'\0');
}

bool CRegSubKeyIteratorImpl::GetNextItem(DWORD index)
{
    for (int retry = 0;; ++retry)
    {
        // Set afresh on each try, because the call takes the capacity with terminator and
        // overwrites it with the length without one.
        DWORD size = DWORD(m_buffer.size());
        LONG rc = RegEnumKeyExW(m_handle->GetKey(), index, &m_buffer[0], &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS)
        {
            m_name.assign(m_buffer.c_str(), size);
            return true;
        }
        if (rc == ERROR_NO_MORE_ITEMS)
            return false;
        if (rc != ERROR_MORE_DATA)
            throw CExceptionBase(L"CRegistryKey::GetNextItem()", rc);

        if (retry >= kMaxGrowRetries)
            throw CExceptionBase(L"CRegSubKeyIteratorImpl::GetNextItem()", 1);
        DWORD subKeys = 0, longest = 0;
        rc = RegQueryInfoKeyW(m_handle->GetKey(), nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            throw CExceptionBase(L"CRegSubKeyIteratorImpl::GetNextItem()", rc);
        // Zero maxima give no larger size to try, so the loop ends here with code 1.
        if (subKeys == 0 || longest == 0)
            throw CExceptionBase(L"CRegSubKeyIteratorImpl::GetNextItem()", 1);
        m_buffer.assign(longest + 1, L'\0');
    }
}

// Values

CRegValueIteratorImpl::CRegValueIteratorImpl(CRegistryHandle* key)
    : CRegistryIterator(key), m_type(REG_NONE), m_dataSize(0)
{
    if (!m_handle)
        return;
    DWORD values = 0, longestName = 0, longestData = 0;
    LONG rc = RegQueryInfoKeyW(m_handle->GetKey(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               &longestName, &longestData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
    {
        m_handle = m_handle->Release();
        throw CExceptionBase(L"CRegValueIteratorImpl::ValueIterator()", rc);
    }
    m_nameBuffer.assign(longestName + 1, L'\0');
    // Turns bytes into two-byte characters, rounded up, plus one spare: 5 bytes give 4 characters.
    // The spare keeps the buffer non-empty and leaves a null behind string data stored without
    // one.
    m_data.assign((longestData + 1) / 2 + 1, L'\0');
}

bool CRegValueIteratorImpl::GetNextItem(DWORD index)
{
    for (int retry = 0;; ++retry)
    {
        DWORD nameSize = DWORD(m_nameBuffer.size());
        // The name size counts characters, but the data size counts bytes.
        DWORD dataSize = DWORD(m_data.size() * sizeof(wchar_t));
        DWORD type = REG_NONE;
        LONG rc = RegEnumValueW(m_handle->GetKey(), index, &m_nameBuffer[0], &nameSize, nullptr, &type,
                                reinterpret_cast<BYTE*>(&m_data[0]), &dataSize);
        if (rc == ERROR_SUCCESS)
        {
            m_name.assign(m_nameBuffer.c_str(), nameSize);
            m_type = type;
            m_dataSize = dataSize;
            return true;
        }
        if (rc == ERROR_NO_MORE_ITEMS)
        {
            // Name, type and buffer keep the last item; with size 0 the text getter changes
            // nothing and the byte getter returns an empty string.
            m_dataSize = 0;
            return false;
        }
        if (rc != ERROR_MORE_DATA)
            throw CExceptionBase(L"CRegValueIteratorImpl::GetNextItem()", rc);

        if (retry >= kMaxGrowRetries)
            throw CExceptionBase(L"CRegValueIteratorImpl::GetNextItem()", 1);
        DWORD values = 0, longestName = 0, longestData = 0;
        rc = RegQueryInfoKeyW(m_handle->GetKey(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                              &longestName, &longestData, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            throw CExceptionBase(L"CRegValueIteratorImpl::GetNextItem()", rc);
        if (values == 0 || longestName == 0)
            throw CExceptionBase(L"CRegValueIteratorImpl::GetNextItem()", 1);
        m_nameBuffer.assign(longestName + 1, L'\0');
        m_data.assign((longestData + 1) / 2 + 1, L'\0');
    }
}

void CRegValueIteratorImpl::GetValueAsString(std::wstring& text) const
{
    if (m_dataSize == 0)
        return;
    if (m_type == REG_SZ || m_type == REG_EXPAND_SZ)
    {
        // Stored text may end in no null, one or several. "ab" with its terminator has 6 bytes, so
        // 3 characters, trimmed to 2; nulls inside the text stay.
        size_t chars = m_dataSize / sizeof(wchar_t);
        const wchar_t* p = m_data.c_str();
        while (chars > 0 && p[chars - 1] == L'\0')
            --chars;
        text.assign(p, chars);
        return;
    }
    text.clear();
    const BYTE* data = GetData();
    static const wchar_t kDigits[] = L"0123456789abcdef";
    for (DWORD i = 0; i < m_dataSize; ++i)
    {
        // High half first: byte 0x1F becomes "1f".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
}

BOOL CRegValueIteratorImpl::GetValueAsDWord(DWORD& value) const
{
    if (m_type != REG_DWORD && m_type != REG_DWORD_BIG_ENDIAN && m_dataSize != 4)
        return FALSE;
    // The type alone does not prove the length, so this keeps the copy within the stored data. On
    // FALSE the caller's value is untouched.
    if (m_dataSize < 4)
        return FALSE;
    memcpy(&value, GetData(), 4);
    return TRUE;
}

std::string CRegValueIteratorImpl::GetValueAsBytes() const
{
    // The explicit length keeps zero bytes inside the data.
    return std::string(reinterpret_cast<const char*>(GetData()), m_dataSize);
}
