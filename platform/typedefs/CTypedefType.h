// A type object of the type-definition service. A structure answers IFqStructType; a built-in or an
// enumeration answers IUnknown only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "typedefs/FqTypedefInterfaces.h"

#include "CTypedefTable.h"
#include "TypedefDispatch.h"

class CTypedefType : public TypedefDispatch<IFqStructType> {
public:
    CTypedefType(std::shared_ptr<const CTypedefTable> table, const std::wstring &name, bool structured);

    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;

    STDMETHOD(GetFieldType)(BSTR field, BSTR *typeName) override;

private:
    std::shared_ptr<const CTypedefTable> m_table;
    std::wstring m_name;
    bool m_structured;
};
