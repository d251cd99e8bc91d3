// The image codecs' conversion call is looked up on first use: loading windowscodecs.dll with
// Mirrane.dll, and what it loads in turn, cost every host over a megabyte of memory before any image
// is decoded (the codecs themselves come through COM, which loads the DLL then). This file sees no
// codec header: its stub carries the name the callers link against.
#include <windows.h>

#include "common/LazySystemCall.h"

struct IWICBitmapSource;

extern "C" {

// Declared without dllimport by the system's header: the callers call this name itself.
HRESULT WINAPI LazyWICConvertBitmapSource(REFGUID format, IWICBitmapSource *source, IWICBitmapSource **converted)
    __asm__("_WICConvertBitmapSource@12");
HRESULT WINAPI LazyWICConvertBitmapSource(REFGUID format, IWICBitmapSource *source, IWICBitmapSource **converted)
{
    static const auto call = LazySystemCall<HRESULT(WINAPI *)(REFGUID, IWICBitmapSource *, IWICBitmapSource **)>(
        L"windowscodecs.dll", "WICConvertBitmapSource");
    if (!call) {
        if (converted)
            *converted = nullptr;
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return call(format, source, converted);
}

} // extern "C"
