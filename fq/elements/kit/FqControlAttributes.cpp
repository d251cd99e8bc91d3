/*
 * Creates objects for controls by two routes: the platform core for whatever is asked by key,
 * textures included, and the framework's own registry for font strings. Either way a failed
 * HRESULT becomes plain FALSE, so the reason is lost to the caller.
 */
#include "FqControlAttributes.h"

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvCore.h"
#include "FqRuntime.h"

BOOL CreateCoreObject(REFGUID key, REFIID iid, void **out)
{
    atl::CComPtr<IJvCore> core;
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
    return SUCCEEDED(Util::Fq::CreateObject(IID_IFqFontString, IID_IFqFontString, reinterpret_cast<void **>(out)));
}
