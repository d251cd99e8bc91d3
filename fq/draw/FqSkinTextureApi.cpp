/*
 * Asks the skin manager for the replacement of an image path.
 */
#include "FqSkinTextureApi.h"

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqSkinApi.h"

BOOL FqGetReplaceTexture(LPCWSTR path, CJvStringW *out)
{
    if (!path || !*path || !out)
        return FALSE;
    atl::CComPtr<IFqSkinMgr> manager;
    if (!Util::Fq::GetSkinMgr(&manager) || !manager)
        return FALSE;
    atl::CComBSTR file(path);
    atl::CComBSTR replacement;
    // Only S_OK with a non-empty string counts; another success code is taken as no replacement.
    if (!file.m_str || manager->GetReplaceTexture(file.m_str, &replacement) != S_OK || !replacement.m_str ||
        !*replacement.m_str)
        return FALSE;
    *out = replacement.m_str;
    return TRUE;
}
