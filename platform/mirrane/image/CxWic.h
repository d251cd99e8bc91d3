// One use of the Windows Imaging Component: COM for the calling thread (when it has none yet) and
// the imaging factory, released again at the end of the scope.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include "atl/ComPtr.h"

class CxWic {
public:
    CxWic();
    ~CxWic();
    CxWic(const CxWic&) = delete;
    CxWic& operator=(const CxWic&) = delete;

    // Borrowed: valid while this object lives.
    IWICImagingFactory* Factory() const { return factory_; }
    // A decoder over bytes that stay alive as long as the decoder.
    HRESULT OpenDecoder(const BYTE* data, size_t size, IWICBitmapDecoder** decoder);

private:
    bool uninitialize_ = false;
    atl::CComPtr<IWICImagingFactory> factory_;
};
