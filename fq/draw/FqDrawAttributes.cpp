#include "FqDrawAttributes.h"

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
    IJvData *nested = nullptr;
    if (FAILED(node->GetData(name, &nested)) || !nested)
        return E_FAIL;
    IFqElement *element = nullptr;
    HRESULT hr = Util::Metadata::TransMd2FqElement(nested, &element, nullptr, nullptr);
    nested->Release();
    if (FAILED(hr) || !element) {
        if (element)
            element->Release();
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = AsDraw(element, out);
    element->Release();
    return hr;
}

HRESULT FromName(IJvData *node, LPCWSTR name, IFqDraw **out)
{
    BSTR text = nullptr;
    if (FAILED(node->GetString(name, &text)) || !text)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    IFqEnvironmentMgr *manager = nullptr;
    if (Util::Fq::GetEnvironmentMgr(&manager) && manager) {
        IFqEnvironment *current = nullptr;
        if (SUCCEEDED(manager->GetCurrentEnvironment(&current)) && current) {
            IUnknown *object = nullptr;
            if (SUCCEEDED(current->GetObject(text, &object)) && object) {
                hr = AsDraw(object, out);
                object->Release();
            }
            current->Release();
        }
        manager->Release();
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
        IUnknown *object = nullptr;
        if (FAILED(node->GetInterface(name, IID_IUnknown, reinterpret_cast<void **>(&object))) || !object)
            return E_FAIL;
        HRESULT hr = AsDraw(object, out);
        object->Release();
        return hr;
    }
    case 11:
        return FromNode(node, name, out);
    case 16:
        return FromName(node, name, out);
    default:
        return E_FAIL;
    }
}
