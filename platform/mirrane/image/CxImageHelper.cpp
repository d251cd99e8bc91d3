/*
 * Recognises image formats by their leading bytes and loads all frames of a GIF into one array.
 * The stream form of FindFormat reads a short header, puts the position back and leaves the
 * decision to the buffer form. LoadGif reads the rest of the stream, decodes it and hands over an
 * array that must go back through FreeGif.
 */
#include "mirrane/image/CxImageHelper.h"

#include <string.h>

#include <vector>

#include "CxImageCodec.h"
#include "mirrane/image/CxFile.h"

DWORD CxImageHelper::FindFormat(const BYTE* d, DWORD size) {
    if (!d) return CXIMAGE_FORMAT_UNKNOWN;
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && memcmp(d, kPng, 8) == 0) return CXIMAGE_FORMAT_PNG;
    if (size >= 6 && (memcmp(d, "GIF87a", 6) == 0 || memcmp(d, "GIF89a", 6) == 0)) return CXIMAGE_FORMAT_GIF;
    if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return CXIMAGE_FORMAT_JPG;
    if (size >= 14 && d[0] == 'B' && d[1] == 'M') return CXIMAGE_FORMAT_BMP;
    // Icons: reserved 0, type 1, at least one image.
    if (size >= 6 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0 && (d[4] || d[5])) return CXIMAGE_FORMAT_ICO;
    return CXIMAGE_FORMAT_UNKNOWN;
}

DWORD CxImageHelper::FindFormat(CxFile* stream) {
    if (!stream) return CXIMAGE_FORMAT_UNKNOWN;
    long pos = stream->Tell();
    // 16 bytes cover the longest check, 14 for BMP. A shorter read is fine, as each test checks
    // the size first.
    BYTE head[16];
    size_t got = stream->Read(head, 1, sizeof head);
    if (pos >= 0) stream->Seek(pos, SEEK_SET);
    return FindFormat(head, (DWORD)got);
}

CxImage* CxImageHelper::LoadGif(CxFile* stream, int& count) {
    count = 0;
    std::vector<BYTE> data;
    if (!CxImageCodec::ReadRest(stream, &data) || data.empty()) return NULL;
    std::vector<CxImage*> frames;
    const char* error = "";
    bool ok = CxImageCodec::DecodeAll(data.data(), data.size(), &frames, &error);
    CxImage* out = NULL;
    if (ok && !frames.empty()) {
        try {
            // An allocation failure is caught here so that the decoded frames below are still
            // deleted. The caller then gets NULL with count 0.
            out = new CxImage[frames.size()];
        } catch (...) {
            out = NULL;
        }
        if (out) {
            for (size_t i = 0; i < frames.size(); i++) out[i].Transfer(*frames[i]);
            count = (int)frames.size();
        }
    }
    for (CxImage* f : frames) delete f;
    return out;
}

void CxImageHelper::FreeGif(CxImage* frames) { delete[] frames; }
