// An owning BSTR.
#pragma once
#include <memory>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

namespace atl {

// Owns one BSTR, with null as the empty state, and frees it on destruction or replacement. Copies
// are made by stored length, so embedded zero characters survive, while moves hand over the
// pointer and leave the source null. Attach takes over a string and Detach gives it up to the
// caller, who must then free it.
class CComBSTR {
public:
    CComBSTR() : m_str(nullptr) {}
    CComBSTR(LPCOLESTR text) : m_str(text ? ::SysAllocString(text) : nullptr) {}
    CComBSTR(UINT length, LPCOLESTR text) : m_str(::SysAllocStringLen(text, length)) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
    ~CComBSTR() { ::SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other)
    {
        if (this != std::addressof(other))
            Attach(other.Copy());
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept
    {
        // Here other is not const, so &other would call the overloaded operator and yield a BSTR*;
        // addressof gives the object's own address.
        if (this != std::addressof(other)) {
            ::SysFreeString(m_str);
            m_str = other.m_str;
            other.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR text)
    {
        Attach(text ? ::SysAllocString(text) : nullptr);
        return *this;
    }

    operator BSTR() const { return m_str; }
    // For out parameters: the string must be empty.
    BSTR* operator&() { return &m_str; }
    bool operator!() const { return m_str == nullptr; }

    UINT Length() const { return ::SysStringLen(m_str); }
    BSTR Copy() const { return m_str ? ::SysAllocStringLen(m_str, ::SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* out) const
    {
        if (!out)
            return E_POINTER;
        *out = Copy();
        // A null copy is an error only if there was a string to copy.
        return (*out || !m_str) ? S_OK : E_OUTOFMEMORY;
    }
    void Attach(BSTR text)
    {
        // Attaching the string already held must not free it.
        if (text != m_str) {
            ::SysFreeString(m_str);
            m_str = text;
        }
    }
    BSTR Detach()
    {
        BSTR text = m_str;
        m_str = nullptr;
        return text;
    }
    void Empty()
    {
        ::SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT Append(LPCOLESTR text, UINT length)
    {
        UINT old = Length();
        // The old string stays until the new one is filled, so text may point into it, and a
        // failed allocation changes nothing.
        BSTR joined = ::SysAllocStringLen(nullptr, old + length);
        if (!joined)
            return E_OUTOFMEMORY;
        if (old)
            ::CopyMemory(joined, m_str, old * sizeof(OLECHAR));
        if (length)
            ::CopyMemory(joined + old, text, length * sizeof(OLECHAR));
        joined[old + length] = 0;
        Attach(joined);
        return S_OK;
    }
    // The length ends at the first zero character.
    HRESULT Append(LPCOLESTR text) { return text ? Append(text, static_cast<UINT>(::lstrlenW(text))) : S_OK; }

    BSTR m_str;
};

}  // namespace atl
