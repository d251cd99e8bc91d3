// A VARIANT that clears itself.
#pragma once
#include <memory>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

namespace atl {

// Gives a VARIANT an owner: the constructors tag the value and take a private copy of a string or
// a reference on an interface pointer, and the destructor hands it back through VariantClear. It
// adds no data to tagVARIANT, so its address serves wherever a VARIANT* is wanted. Code that
// writes vt or the value fields directly must keep the two in step, because clearing goes by vt
// alone.
class CComVariant : public tagVARIANT {
public:
    CComVariant() { ::VariantInit(this); }
    CComVariant(const VARIANT& other)
    {
        ::VariantInit(this);
        ::VariantCopy(this, const_cast<VARIANT*>(&other));
    }
    CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
    CComVariant(LPCOLESTR text)
    {
        ::VariantInit(this);
        vt = VT_BSTR;
        bstrVal = ::SysAllocString(text);
        // Null text stays a VT_BSTR with a null string; only a failed allocation turns into
        // VT_EMPTY.
        if (!bstrVal && text)
            vt = VT_EMPTY;
    }
    CComVariant(bool value)
    {
        ::VariantInit(this);
        vt = VT_BOOL;
        // VARIANT_TRUE is -1, so the C++ value cannot be stored as it is.
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(int value)
    {
        ::VariantInit(this);
        vt = VT_I4;
        lVal = value;
    }
    CComVariant(long value)
    {
        ::VariantInit(this);
        vt = VT_I4;
        lVal = value;
    }
    CComVariant(double value)
    {
        ::VariantInit(this);
        vt = VT_R8;
        dblVal = value;
    }
    CComVariant(IDispatch* value)
    {
        ::VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = value;
        if (value)
            value->AddRef();
    }
    CComVariant(IUnknown* value)
    {
        ::VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = value;
        if (value)
            value->AddRef();
    }
    ~CComVariant() { ::VariantClear(this); }

    CComVariant& operator=(const CComVariant& other)
    {
        if (this != std::addressof(other))
            ::VariantCopy(this, const_cast<CComVariant*>(&other));
        return *this;
    }

    HRESULT Clear() { return ::VariantClear(this); }
    HRESULT Copy(const VARIANT* other) { return ::VariantCopy(this, const_cast<VARIANT*>(other)); }
    // Initialises *out without clearing it, so anything it still owned would leak; Detach, by
    // contrast, needs an already valid VARIANT.
    HRESULT CopyTo(VARIANT* out) const
    {
        if (!out)
            return E_POINTER;
        ::VariantInit(out);
        return ::VariantCopy(out, const_cast<CComVariant*>(this));
    }
    // Moves the value into *out (which is cleared first), leaving this empty.
    HRESULT Detach(VARIANT* out)
    {
        if (!out)
            return E_POINTER;
        ::VariantClear(out);
        *out = *static_cast<VARIANT*>(this);
        // The bits now belong to *out; resetting the tag keeps the destructor from freeing them a
        // second time.
        vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr)
    {
        // Without a source the value is converted in place.
        VARIANT* from = const_cast<VARIANT*>(source ? source : this);
        return ::VariantChangeType(this, from, 0, type);
    }
};

}  // namespace atl
