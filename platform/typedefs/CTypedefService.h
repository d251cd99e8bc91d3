// The type-definition service: IFqTypedefMgr over a typedef table, and IFqTypedefLoader to fill it.
// A plain COM object (no class factory): made by FqCreateTypedefMgr and handed to Fq by the host.
#pragma once

#include <windows.h>

#include <memory>

#include "typedefs/FqTypedefInterfaces.h"

#include "CTypedefTable.h"

class CTypedefService : public IFqTypedefMgr, public IFqTypedefLoader {
public:
    CTypedefService();

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IDispatch: no type information; scripts do not reach this service.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **info) override;
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override;
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override;

    // IFqTypedefMgr
    STDMETHOD(ConvertValue)(BSTR name, BSTR text, BSTR typeName, IJvData *node) override;
    STDMETHOD(ConvertXmlNode)(BSTR name, IXMLDOMNode *xml, BSTR typeName, IJvData *tree) override;
    STDMETHOD(ResolveType)(BSTR text, BSTR *typeName) override;
    STDMETHOD(GetType)(BSTR typeName, IUnknown **type) override;

    // IFqTypedefLoader
    STDMETHOD(LoadTypedefs)(BSTR path) override;

    const CTypedefTable &Table() const { return *m_table; }

private:
    virtual ~CTypedefService() = default;
    HRESULT Logged(HRESULT hr, const std::wstring &why);

    LONG m_refs = 1;
    // Shared with the type objects handed out, which may outlive a later load's replacement.
    std::shared_ptr<CTypedefTable> m_table;
};
