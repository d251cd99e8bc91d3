// Iterators over the sub-keys and the values of a registry key.
#pragma once

#include "RegistryHandle.h"

#include <string>

class CRegistryIterator
{
public:
    explicit CRegistryIterator(CRegistryHandle* handle);
    CRegistryIterator(const CRegistryIterator& other);
    CRegistryIterator& operator=(const CRegistryIterator& other);
    virtual ~CRegistryIterator();

    bool operator==(const CRegistryIterator& other) const
    {
        return m_handle == other.m_handle && m_index == other.m_index;
    }
    bool operator!=(const CRegistryIterator& other) const { return !(*this == other); }

protected:
    // Moves to the next item; at the end the handle is released so the iterator equals end.
    void Advance();
    virtual bool GetNextItem(DWORD index) = 0;

    CRegistryHandle* m_handle;
    DWORD m_index;
};

class CRegSubKeyIteratorImpl : public CRegistryIterator
{
public:
    explicit CRegSubKeyIteratorImpl(CRegistryHandle* key);

    const wchar_t* GetName() const { return m_name.c_str(); }

protected:
    bool GetNextItem(DWORD index) override;

private:
    std::wstring m_buffer;  // capacity for the longest name
    std::wstring m_name;
};

class CRegValueIteratorImpl : public CRegistryIterator
{
public:
    explicit CRegValueIteratorImpl(CRegistryHandle* key);

    const wchar_t* GetName() const { return m_name.c_str(); }
    DWORD GetType() const { return m_type; }
    DWORD GetDataSize() const { return m_dataSize; }
    const BYTE* GetData() const { return reinterpret_cast<const BYTE*>(m_data.data()); }

    // REG_SZ and REG_EXPAND_SZ give their text; other types two lower-case hex digits a byte. An
    // empty data block leaves the text unchanged.
    void GetValueAsString(std::wstring& text) const;
    // Available for REG_DWORD, REG_DWORD_BIG_ENDIAN or any 4-byte value.
    BOOL GetValueAsDWord(DWORD& value) const;
    std::string GetValueAsBytes() const;

protected:
    bool GetNextItem(DWORD index) override;

private:
    std::wstring m_nameBuffer;
    std::wstring m_data;  // raw data bytes, sized in wide characters
    std::wstring m_name;
    DWORD m_type;
    DWORD m_dataSize;
};

// The iterator class callers use: positioned on the first item at construction.
template <class TImpl>
class TRegIterator : public TImpl
{
public:
    TRegIterator() : TImpl(nullptr) {}
    explicit TRegIterator(CRegistryHandle* key) : TImpl(key) { this->Advance(); }

    TRegIterator& operator++()
    {
        this->Advance();
        return *this;
    }
};

typedef TRegIterator<CRegSubKeyIteratorImpl> CRegSubKeyIterator;
typedef TRegIterator<CRegValueIteratorImpl> CRegValueIterator;
