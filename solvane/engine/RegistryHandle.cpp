/*
 * Shares one registry key by an interlocked count: the creator holds the first reference, and the
 * Release that reaches zero closes the key and deletes the object.
 */
#include "RegistryHandle.h"

CRegistryHandle::CRegistryHandle(HKEY key) : m_key(key), m_refs(1) {}

CRegistryHandle::~CRegistryHandle() {}

CRegistryHandle* CRegistryHandle::AddRef(CRegistryHandle* handle)
{
    if (handle)
        InterlockedIncrement(&handle->m_refs);
    return handle;
}

CRegistryHandle* CRegistryHandle::Release()
{
    if (InterlockedDecrement(&m_refs) == 0)
    {
        // Close is virtual and an override may throw; the object must still be deleted.
        try
        {
            Close();
        }
        catch (...)
        {
        }
        delete this;
    }
    return nullptr;
}

void CRegistryHandle::Close()
{
    if (m_key)
    {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
}
