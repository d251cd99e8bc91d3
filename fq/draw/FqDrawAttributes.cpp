/*
 * Turns a metadata attribute into a draw object by one of three routes, chosen by the stored
 * value's type. A route that finds an object ends in AsDraw, whose QueryInterface supplies the one
 * reference the caller receives; the objects met on the way are released by their CComPtr.
 * FqReadDrawAttribute clears *out before it reads the node, so the helpers need to write it only
 * on success.
 */
#include "FqDrawAttributes.h"

#include "atl/ComPtr.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqRuntime.h"

namespace {

HRESULT AsDraw(IUnknown *object, IFqDraw **out)
{
    if (!object)
        return E_FAIL;
    HRESULT hr = object->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(out));
    if (FAILED(hr) || !*out) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT FromNode(IJvData *node, LPCWSTR name, IFqDraw **out)
{
    atl::CComPtr<IJvData> nested;
    if (FAILED(node->GetData(name, &nested)) || !nested)
        return E_FAIL;
    atl::CComPtr<IFqElement> element;
    HRESULT hr = Util::Metadata::TransMd2FqElement(nested, &element, nullptr, nullptr);
    nested = nullptr;
    // A success code without an element becomes E_FAIL, so a caller that tests only FAILED never
    // meets a null result.
    if (FAILED(hr) || !element)
        return FAILED(hr) ? hr : E_FAIL;
    return AsDraw(element, out);
}

HRESULT FromName(IJvData *node, LPCWSTR name, IFqDraw **out)
{
    BSTR text = nullptr;
    if (FAILED(node->GetString(name, &text)) || !text)
        return E_FAIL;
    // Stays E_FAIL unless every look-up below succeeds. There is no early return past this point,
    // because the BSTR must reach SysFreeString.
    HRESULT hr = E_FAIL;
    atl::CComPtr<IFqEnvironmentMgr> manager;
    if (Util::Fq::GetEnvironmentMgr(&manager) && manager) {
        atl::CComPtr<IFqEnvironment> current;
        if (SUCCEEDED(manager->GetCurrentEnvironment(&current)) && current) {
            atl::CComPtr<IUnknown> object;
            if (SUCCEEDED(current->GetObject(text, &object)) && object)
                hr = AsDraw(object, out);
        }
    }
    SysFreeString(text);
    return hr;
}

} // namespace

HRESULT FqReadDrawAttribute(IJvData *node, LPCWSTR name, IFqDraw **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!node || !name)
        return E_FAIL;
    DWORD type = 0;
    if (FAILED(node->GetType(name, &type)))
        return E_FAIL;
    switch (type) {
    case 10: {
        atl::CComPtr<IUnknown> object;
        if (FAILED(node->GetInterface(name, IID_IUnknown, reinterpret_cast<void **>(&object))) || !object)
            return E_FAIL;
        return AsDraw(object, out);
    }
    case 11:
        return FromNode(node, name, out);
    case 16:
        return FromName(node, name, out);
    default:
        return E_FAIL;
    }
}
