// The class inside its aggregated form: every IUnknown call goes to the outer (controlling) unknown.
#pragma once
#include "atl/ComObjectRoot.h"

namespace atl {

template <class Base>
class CComContainedObject : public Base {
public:
    typedef Base _BaseClass;

    explicit CComContainedObject(void* outer) { this->m_pOuterUnknown = static_cast<IUnknown*>(outer); }

    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->OuterQueryInterface(iid, ppv); }
};

}  // namespace atl
