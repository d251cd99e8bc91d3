/*
 * Turns a markup value into a font and creates framework objects for controls. ReadFontAttribute
 * picks a route by the type of the stored value, and each route that finds an object ends in
 * StoreFont, which asks it for the font interface.
 */
#include "FqControlAttributes.h"

#include "atl/ComPtr.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "mirrane/JvCore.h"
#include "FqRuntime.h"

namespace {

HRESULT StoreFont(IUnknown *object, IFqFont **font)
{
    atl::CComPtr<IFqFont> found;
    if (!object || FAILED(object->QueryInterface(IID_IFqFont, reinterpret_cast<void **>(&found))) || !found)
        return E_FAIL;
    *font = found.Detach();
    return S_OK;
}

} // namespace

HRESULT ReadFontAttribute(IJvData *node, BSTR name, IFqFont **font)
{
    if (!node || !font)
        return E_FAIL;
    DWORD type = JVDT_NONE;
    if (FAILED(node->GetType(name, &type)))
        return E_FAIL;
    switch (type) {
    case JVDT_INTERFACE: {
        atl::CComPtr<IUnknown> object;
        if (FAILED(node->GetInterface(name, IID_IUnknown, reinterpret_cast<void **>(&object))))
            return E_FAIL;
        // Success without a font: a caller tells this from a found font only by setting *font to
        // null beforehand.
        if (!object)
            return S_OK;
        return StoreFont(object, font);
    }
    case JVDT_DATA: {
        atl::CComPtr<IJvData> markup;
        if (FAILED(node->GetData(name, &markup)))
            return E_FAIL;
        atl::CComPtr<IFqElement> element;
        if (FAILED(Util::Metadata::TransMd2FqElement(markup, &element, nullptr, nullptr)))
            return E_FAIL;
        if (!element)
            return S_OK;
        return StoreFont(element, font);
    }
    case JVDT_NAME: {
        // An empty name refers to nothing: the read's status is a failure.
        CJvBSTR key;
        if (FAILED(node->GetString(name, &key)) || key.IsEmpty())
            return E_FAIL;
        atl::CComPtr<IFqEnvironmentMgr> environments;
        if (!Util::Fq::GetEnvironmentMgr(&environments) || !environments)
            return E_FAIL;
        atl::CComPtr<IUnknown> object;
        if (FAILED(environments->GetObject(key.GetString(), &object)))
            return E_FAIL;
        // A null object under a known name fails in StoreFont, unlike the null interface above,
        // which counts as empty.
        return StoreFont(object, font);
    }
    default:
        return E_FAIL;
    }
}

BOOL CreateCoreObject(REFGUID key, REFIID iid, void **out)
{
    atl::CComPtr<IJvCore> core;
    // The pointer is tested as well as the status, since the next step calls through it.
    if (FAILED(Util::Core::GetPlatformCore(&core)) || !core)
        return FALSE;
    return SUCCEEDED(core->CreateObject(key, iid, out));
}

BOOL CreateCoreTexture(IFqTexture **out)
{
    return CreateCoreObject(IID_IFqTexture, IID_IFqTexture, reinterpret_cast<void **>(out));
}

BOOL CreateFontStringElement(IFqFontString **out)
{
    // Reports the status alone, so a caller that needs the object tests the pointer too, as the
    // CFqStatic constructor does.
    return SUCCEEDED(Util::Fq::CreateObject(IID_IFqFontString, IID_IFqFontString, reinterpret_cast<void **>(out)));
}
