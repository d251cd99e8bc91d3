// One use of the Windows Imaging Component: COM for the calling thread (when it has none yet) and
// the imaging factory, released again at the end of the scope.
#pragma once

#include <windows.h>
#include <wincodec.h>

class CxWic {
public:
    CxWic();
    ~CxWic();
    CxWic(const CxWic&) = delete;
    CxWic& operator=(const CxWic&) = delete;

    IWICImagingFactory* Factory() const { return factory_; }
    // A decoder over bytes that stay alive as long as the decoder.
    HRESULT OpenDecoder(const BYTE* data, size_t size, IWICBitmapDecoder** decoder);

private:
    bool uninitialize_ = false;
    IWICImagingFactory* factory_ = nullptr;
};

// Releases a COM pointer at the end of a scope.
template <class T>
class CxComPtr {
public:
    CxComPtr() = default;
    ~CxComPtr() { Reset(); }
    CxComPtr(const CxComPtr&) = delete;
    CxComPtr& operator=(const CxComPtr&) = delete;
    T** operator&() {
        Reset();
        return &p_;
    }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};
