/*
 * Starts COM and the imaging factory for one scope, then builds decoders over bytes in memory. The
 * constructor reports no failure: without a factory, OpenDecoder answers E_FAIL.
 */
#include "CxWic.h"

CxWic::CxWic() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    uninitialize_ = SUCCEEDED(hr);  // S_FALSE too: the call must be balanced
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     (void**)&factory_);
}

CxWic::~CxWic() {
    factory_.Release();  // before COM goes
    if (uninitialize_) CoUninitialize();
}

HRESULT CxWic::OpenDecoder(const BYTE* data, size_t size, IWICBitmapDecoder** decoder) {
    *decoder = nullptr;
    if (!factory_) return E_FAIL;
    if (!data || size == 0 || size > 0x7FFFFFFF) return E_INVALIDARG;
    atl::CComPtr<IWICStream> stream;
    HRESULT hr = factory_->CreateStream(&stream);
    if (FAILED(hr)) return hr;
    // The stream reads the caller's bytes in place, without a copy, and takes a DWORD length.
    hr = stream->InitializeFromMemory((BYTE*)data, (DWORD)size);
    if (FAILED(hr)) return hr;
    return factory_->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, decoder);
}
