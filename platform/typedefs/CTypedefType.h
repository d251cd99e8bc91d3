// A type object of the type-definition service. A structure answers IFqStructType; a built-in or an
// enumeration answers IUnknown only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "typedefs/FqTypedefInterfaces.h"

#include "CTypedefTable.h"

class CTypedefType : public IFqStructType {
public:
    CTypedefType(std::shared_ptr<const CTypedefTable> table, const std::wstring &name, bool structured);

    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetTypeInfoCount)(UINT *count) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **info) override;
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override;
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override;

    STDMETHOD(GetFieldType)(BSTR field, BSTR *typeName) override;

private:
    virtual ~CTypedefType() = default;

    LONG m_refs = 1;
    std::shared_ptr<const CTypedefTable> m_table;
    std::wstring m_name;
    bool m_structured;
};
