// The COM class of CFqNumberSpinQuery: the element interfaces and the spin query it answers.
#pragma once

#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "CFqNumberSpinQuery.h"
#include "FqSpinForward.h"

// Wraps one CFqNumberSpinQuery as a COM object that answers for the element interfaces, IDispatch
// and the spin query. Format and Parse go straight to the wrapped object, while the dispatch calls
// of IFqSpinQuery are routed to the primary interface's implementation. The constructor hands the
// wrapped object its owner pointer.
class CFqCoNumberSpinQuery
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoNumberSpinQuery>,
      public FqForwardIFqNumberSpinQuery<CFqCoNumberSpinQuery,
          IFqElementImpl<CFqCoNumberSpinQuery, IFqNumberSpinQuery, &IID_IFqNumberSpinQuery>>,
      public IFqSpinQuery,
      public CFqProvideClassInfoImpl<FqClass_CFqCoNumberSpinQuery> {
public:
    // IDispatch is reached through IFqNumberSpinQuery because IFqSpinQuery brings in a second set
    // of dispatch members, so a direct cast would be ambiguous.
    BEGIN_COM_MAP(CFqCoNumberSpinQuery)
        COM_INTERFACE_ENTRY(IFqNumberSpinQuery)
        COM_INTERFACE_ENTRY2(IFqElement, IFqNumberSpinQuery)
        COM_INTERFACE_ENTRY2(IDispatch, IFqNumberSpinQuery)
        COM_INTERFACE_ENTRY(IFqSpinQuery)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoNumberSpinQuery() { m_impl.SetOwner(static_cast<IFqNumberSpinQuery *>(this)); }

    CFqNumberSpinQuery &GetImpl() { return m_impl; }

    // IFqSpinQuery: its dispatch members are the primary interface's.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        // The base is named in full, as an unqualified call would come back to this override and
        // recurse.
        return IFqElementImpl<CFqCoNumberSpinQuery, IFqNumberSpinQuery, &IID_IFqNumberSpinQuery>::GetTypeInfoCount(count);
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override
    {
        return IFqElementImpl<CFqCoNumberSpinQuery, IFqNumberSpinQuery, &IID_IFqNumberSpinQuery>::GetTypeInfo(index, lcid, info);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override
    {
        return IFqElementImpl<CFqCoNumberSpinQuery, IFqNumberSpinQuery, &IID_IFqNumberSpinQuery>::GetIDsOfNames(
            riid, names, count, lcid, ids);
    }
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *info, UINT *argError) override
    {
        return IFqElementImpl<CFqCoNumberSpinQuery, IFqNumberSpinQuery, &IID_IFqNumberSpinQuery>::Invoke(
            id, riid, lcid, flags, params, result, info, argError);
    }
    STDMETHOD(Format)(int basePosition, int position, BSTR *text) override
    {
        return m_impl.Format(basePosition, position, text);
    }
    STDMETHOD(Parse)(int basePosition, int currentPosition, BSTR text, int *newPosition, BSTR *newText) override
    {
        return m_impl.Parse(basePosition, currentPosition, text, newPosition, newText);
    }

private:
    // Held by value, so it is built before the constructor body passes it the owner pointer and
    // goes away with this object.
    CFqNumberSpinQuery m_impl;
};
