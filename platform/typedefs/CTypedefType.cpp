/*
 * Describes one named type over COM, with its data in a table held through a shared pointer. The
 * flag given at construction decides which interfaces QueryInterface offers, and GetFieldType
 * looks fields up under the stored name.
 */
#include "CTypedefType.h"

CTypedefType::CTypedefType(std::shared_ptr<const CTypedefTable> table, const std::wstring &name, bool structured)
    : m_table(std::move(table)), m_name(name), m_structured(structured)
{
}

STDMETHODIMP CTypedefType::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) ||
        (m_structured && (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IFqStructType))))
        *out = static_cast<IFqStructType *>(this);
    if (!*out)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP CTypedefType::GetFieldType(BSTR field, BSTR *typeName)
{
    if (!typeName)
        return E_POINTER;
    const std::wstring type = m_table->FieldType(m_name, field ? field : L"");
    if (type.empty())
        return E_INVALIDARG;
    *typeName = SysAllocString(type.c_str());
    // On success the caller owns the string and releases it with SysFreeString.
    return *typeName ? S_OK : E_OUTOFMEMORY;
}
