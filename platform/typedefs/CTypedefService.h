// The type-definition service: IFqTypedefMgr over a typedef table, and IFqTypedefLoader to fill it.
// A plain COM object (no class factory): made by FqCreateTypedefMgr and handed to Fq by the host.
#pragma once

#include <windows.h>

#include <memory>

#include "typedefs/FqTypedefInterfaces.h"

#include "CTypedefTable.h"
#include "TypedefDispatch.h"

class CTypedefService : public TypedefDispatch<IFqTypedefMgr>, public IFqTypedefLoader {
public:
    CTypedefService();

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return TypedefDispatch<IFqTypedefMgr>::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return TypedefDispatch<IFqTypedefMgr>::Release(); }
    // The loader's IDispatch is the manager's.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override { return TypedefDispatch<IFqTypedefMgr>::GetTypeInfoCount(count); }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override
    {
        return TypedefDispatch<IFqTypedefMgr>::GetTypeInfo(index, lcid, info);
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

    // IFqTypedefMgr
    STDMETHOD(ConvertValue)(BSTR name, BSTR text, BSTR typeName, IJvData *node) override;
    STDMETHOD(ConvertXmlNode)(BSTR name, IXMLDOMNode *xml, BSTR typeName, IJvData *tree) override;
    STDMETHOD(ResolveType)(BSTR text, BSTR *typeName) override;
    STDMETHOD(GetType)(BSTR typeName, IUnknown **type) override;

    // IFqTypedefLoader
    STDMETHOD(LoadTypedefs)(BSTR path) override;

    const CTypedefTable &Table() const { return *m_table; }

private:
    HRESULT Logged(HRESULT hr, const std::wstring &why);

    // Shared with the type objects handed out, which may outlive a later load's replacement.
    std::shared_ptr<CTypedefTable> m_table;
};
