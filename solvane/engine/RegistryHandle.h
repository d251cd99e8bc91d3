// A reference-counted open registry key.
#pragma once

#include <windows.h>

class CRegistryHandle
{
public:
    explicit CRegistryHandle(HKEY key);

    HKEY GetKey() const { return m_key; }

    // Adds a reference; a null handle passes through unchanged.
    static CRegistryHandle* AddRef(CRegistryHandle* handle);
    // Drops a reference; at zero the key is closed and the object deleted. Always returns null.
    CRegistryHandle* Release();

protected:
    virtual void Close();
    virtual ~CRegistryHandle();

private:
    CRegistryHandle(const CRegistryHandle&) = delete;
    CRegistryHandle& operator=(const CRegistryHandle&) = delete;

    HKEY m_key;
    volatile LONG m_refs;
};
