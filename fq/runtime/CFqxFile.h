// An image-library stream over a file of the platform's virtual file system, so that decoders and
// encoders read and write "skin:" style paths. A plain path is taken as under "OSRoot:".
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxFile.h"

class CFqxFile : public CxFile {
public:
    // A non-empty path is opened at once with the open mode (FS::CreateFileW's modes).
    CFqxFile(const CJvStringW &path, DWORD mode);
    ~CFqxFile() override;

    // False when a file is open already or the open fails (logged).
    bool Open(const CJvStringW &path, DWORD mode);

    bool Close() override;
    size_t ReadWhole(void *buffer) override;
    bool SetFlag(BYTE flag) override;
    // As fread: the number of whole elements among the bytes read; the bytes of a partial last element
    // are consumed.
    size_t Read(void *buffer, size_t size, size_t count) override;
    size_t Write(const void *buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(unsigned char c) override;
    long GetC() override;
    bool IsOpen() override;

private:
    atl::CComPtr<IJvFile> m_file;
    CJvStringW m_path;
};
