// CxImage: loading, decoding, encoding and saving through streams, memory and files.
#include <stdlib.h>

#include <vector>

#include "CxImageCodec.h"
#include "mirrane/image/CxIOFile.h"
#include "mirrane/image/CxImage.h"
#include "mirrane/image/CxMemFile.h"

bool CxImage::Load(CxFile* stream, DWORD imagetype) { return Decode(stream, imagetype); }

bool CxImage::Load(const wchar_t* path, DWORD imagetype) {
    CxIOFile file;
    if (!path || !file.Open(path, L"rb")) {
        // A file that cannot be opened leaves the object empty, as an unreadable stream does in
        // Decode, so an earlier image is not mistaken for the new one.
        FreeData();
        m_transIndex = -1;
        SetLastError("cannot open the file");
        return false;
    }
    return Decode(&file, imagetype);
}

bool CxImage::Decode(CxFile* stream, DWORD imagetype) {
    std::vector<BYTE> data;
    if (!CxImageCodec::ReadRest(stream, &data)) {
        FreeData();
        m_transIndex = -1;
        SetLastError(stream ? "cannot read the stream" : "no stream");
        return false;
    }
    return CxImageCodec::Decode(this, data.data(), data.size(), imagetype);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype) {
    // A null buffer is passed on with size 0, whatever size the caller gave.
    return CxImageCodec::Decode(this, buffer, buffer ? size : 0, imagetype);
}

bool CxImage::Encode(CxFile* stream, DWORD imagetype) {
    if (!IsValid()) {
        SetLastError("no image");
        return false;
    }
    if (!CxImageCodec::Encode(this, stream, imagetype)) {
        SetLastError("cannot encode");
        return false;
    }
    return true;
}

bool CxImage::Encode(BYTE*& buffer, long& size, DWORD imagetype) {
    // Both outputs are cleared first, so a failed encode leaves no stale pointer or size behind. A
    // buffer returned here is released through FreeMemory.
    buffer = NULL;
    size = 0;
    CxMemFile mem;
    mem.Open();
    if (!Encode(&mem, imagetype)) return false;
    size = mem.Size();
    buffer = mem.GetBuffer(true);
    return buffer != NULL;
}

bool CxImage::Save(CxFile* stream, DWORD imagetype) { return Encode(stream, imagetype); }

bool CxImage::Save(const wchar_t* path, DWORD imagetype) {
    CxIOFile file;
    if (!path || !file.Open(path, L"wb")) {
        SetLastError("cannot create the file");
        return false;
    }
    bool ok = Encode(&file, imagetype);
    // Close stands first so that it runs even after a failed encode. Its result counts as well,
    // because buffered data may only reach the disk then.
    return file.Close() && ok;
}

void CxImage::FreeMemory(void* p) { CxMemFile::FreeBuffer((BYTE*)p); }
