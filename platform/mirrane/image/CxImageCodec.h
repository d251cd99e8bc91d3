// The decoders and encoders behind CxImage (internal to the image library).
#pragma once

#include <windows.h>

#include <vector>

#include "mirrane/image/CxImage.h"

class CxFile;
struct IWICBitmapSource;

class CxImageCodec {
public:
    // Largest file read into memory for decoding.
    static const size_t kMaxFileBytes = 256u * 1024 * 1024;
    // Largest sum of pixels of all the frames of one animated GIF.
    static const unsigned long long kMaxAnimationBytes = 256ull * 1024 * 1024;
    // Pixels are copied out of a decoder in strips of about this many bytes.
    static const UINT kStripBytes = 4u * 1024 * 1024;

    // The bytes from the stream's position to its end (at most kMaxFileBytes).
    static bool ReadRest(CxFile* stream, std::vector<BYTE>* out);

    // Decodes frame img->GetFrame() of the data into img. type 0 detects the format.
    static bool Decode(CxImage* img, const BYTE* data, size_t size, DWORD type);
    // Every frame of the data (GIF: composed; other formats: one), each a new image in out.
    static bool DecodeAll(const BYTE* data, size_t size, std::vector<CxImage*>* out, const char** error);
    static bool Encode(const CxImage* img, CxFile* stream, DWORD type);

    // Header checks against the file before any decoder sees it; error receives the reason.
    static bool CheckHeader(const BYTE* data, size_t size, DWORD type, const char** error);
    static bool SizeAcceptable(unsigned long long width, unsigned long long height);

private:
    static bool DecodeWic(CxImage* img, const BYTE* data, size_t size, const char** error);
    // frame: the frame wanted, or -1 for all of them (into all).
    static bool DecodeGif(const BYTE* data, size_t size, long frame, CxImage* one, std::vector<CxImage*>* all,
                          const char** error);
    static bool DecodeIco(CxImage* img, const BYTE* data, size_t size, const char** error);
    static bool EncodeBmp(const CxImage* img, CxFile* stream);
    static bool EncodeWic(const CxImage* img, CxFile* stream, DWORD type);

    // img becomes width x height of bpp bits from top-down 32-bit BGRA (straight) pixels.
    static bool FromBgra(CxImage* img, const BYTE* bgra, UINT width, UINT height, bool keepAlpha);
    // Fills img (24 bits when every pixel is opaque, else 32) from a 32bppBGRA source, strip by strip.
    static bool CopyBgraInStrips(CxImage* img, IWICBitmapSource* bgra, UINT w, UINT h, const char** error);
    static void SetFrameInfo(CxImage* img, long frames, long frame, DWORD delay, BYTE disposal, DWORD type);
};
