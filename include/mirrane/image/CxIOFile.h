// A CxFile over a C run-time FILE: either one the caller opened (not closed by this object unless
// Close is called), or one opened here with Open (closed by Close or the destructor).
#pragma once

#include <stdio.h>

#include "mirrane/image/CxFile.h"

class JV_API CxIOFile : public CxFile {
public:
    explicit CxIOFile(FILE* fp = NULL);
    ~CxIOFile() override;

    // mode as for _wfopen ("rb", "wb", ...).
    bool Open(const wchar_t* path, const wchar_t* mode);
    FILE* GetFP() const { return m_fp; }

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(unsigned char c) override;
    long GetC() override;
    bool IsOpen() override;

protected:
    FILE* m_fp;
    bool m_owned;
};
