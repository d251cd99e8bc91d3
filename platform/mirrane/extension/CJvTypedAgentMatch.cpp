/*
 * Admits an extension when the type list in its configuration holds the wanted type, found by
 * cutting the list in place without copying.
 */
#include "CJvTypedAgentMatch.h"

#include "atl/ComPtr.h"

namespace {

const wchar_t kTypesField[] = L"types";

bool IsSeparator(wchar_t c) { return c == L';' || c == L','; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

} // namespace

bool CJvTypedAgentMatch::ListHolds(LPCWSTR list, LPCWSTR type)
{
    if (!list || !type || !*type) return false;
    const size_t typeLength = wcslen(type);
    // For " map ; Road Sign" the names are "map" and "Road Sign": outer blanks go, inner ones
    // stay. A trailing separator yields an empty name, which cannot equal the non-empty type.
    for (LPCWSTR p = list; *p;) {
        while (*p && (IsSeparator(*p) || IsBlank(*p))) ++p;
        LPCWSTR start = p;
        while (*p && !IsSeparator(*p)) ++p;
        LPCWSTR end = p;
        while (end > start && IsBlank(end[-1])) --end;
        if ((size_t)(end - start) == typeLength && _wcsnicmp(start, type, typeLength) == 0) return true;
    }
    return false;
}

STDMETHODIMP CJvTypedAgentMatch::Matches(IJvExtension* extension, BOOL* pMatches)
{
    if (!pMatches) return E_POINTER;
    *pMatches = FALSE;
    if (!extension) return E_INVALIDARG;
    atl::CComPtr<IJvExtensionInfo> info;
    atl::CComPtr<IJvData> config;
    // An extension without info or configuration is a plain non-match, so S_OK goes back with
    // FALSE already set.
    if (FAILED(info.QueryFrom(extension)) || !info ||
        FAILED(info->GetConfigData(&config)) || !config)
        return S_OK;
    BSTR types = nullptr;
    if (SUCCEEDED(config->GetString(kTypesField, &types))) {
        *pMatches = ListHolds(types, m_type.c_str()) ? TRUE : FALSE;
        SysFreeString(types);
    }
    return S_OK;
}
