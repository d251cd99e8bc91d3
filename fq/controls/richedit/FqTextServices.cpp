/*
 * Binds riched20.dll at run time and creates windowless text services from it. Available and
 * Create both go through Bind, which loads the library and compares its interface ids on the first
 * call and hands out the cached result afterwards. Create reports each kind of failure as E_FAIL;
 * the log tells the binding failures apart.
 */
#include "controls/richedit/FqTextServices.h"

#include "runtime/FqLog.h"

namespace FqTextServices {

const IID kIidTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID kIidTextHost = {0x13E670F4, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};

namespace {

void LogFailure(LPCWSTR what, DWORD code = 0)
{
    LogPrintf(JV_LOG_HERE, 2, L"RichEdit", L"rich edit text services: %s (%lu)", what, code);
}

struct Binding {
    HMODULE module = nullptr;
    PCreateTextServices create = nullptr;
    bool idsMatch = false;
};

// An exported interface id must equal the documented one; a library without the export is trusted.
bool ExportMatches(HMODULE module, const char *name, const IID &expected)
{
    const IID *exported = reinterpret_cast<const IID *>(GetProcAddress(module, name));
    return !exported || IsEqualIID(*exported, expected);
}

const Binding &Bind()
{
    // A local static is initialised once, even with several threads calling, so a failed load is
    // remembered too and not retried in this process.
    static const Binding binding = [] {
        Binding b;
        b.module = LoadLibraryW(L"riched20.dll");
        if (!b.module) {
            LogFailure(L"riched20.dll cannot be loaded", GetLastError());
            return b;
        }
        b.create = reinterpret_cast<PCreateTextServices>(GetProcAddress(b.module, "CreateTextServices"));
        b.idsMatch = ExportMatches(b.module, "IID_ITextServices", kIidTextServices) &&
                     ExportMatches(b.module, "IID_ITextHost", kIidTextHost);
        if (!b.create)
            LogFailure(L"riched20.dll has no CreateTextServices");
        else if (!b.idsMatch)
            LogFailure(L"riched20.dll exports other interface ids than the documented ones");
        return b;
    }();
    return binding;
}

} // namespace

bool Available()
{
    const Binding &b = Bind();
    return b.create && b.idsMatch;
}

HRESULT Create(ITextHost *host, atl::CComPtr<ITextServices> &services)
{
    // Cleared before the checks, so an early failure does not leave the caller holding the
    // services of a previous call.
    services.Release();
    if (!host || !Available())
        return E_FAIL;
    atl::CComPtr<IUnknown> unknown;
    // The entry point is non-null here because Available tested the same cached binding.
    HRESULT hr = Bind().create(nullptr, host, &unknown);
    if (FAILED(hr) || !unknown)
        return E_FAIL;
    hr = services.QueryFrom(unknown, kIidTextServices);
    return SUCCEEDED(hr) && services ? S_OK : E_FAIL;
}

} // namespace FqTextServices
