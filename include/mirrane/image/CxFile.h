// The stream interface of the image classes. Decoders read and encoders write through it; the
// platform file system, the C run-time (CxIOFile) and memory (CxMemFile) implement it.
//
// Objects of the stream classes are allocated and freed by the image library itself (class-level
// operator new/delete), so any module may create and delete them.
#pragma once

#include <windows.h>
#include <stddef.h>

#include "jv/JvApi.h"

class JV_API CxFile {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);

    CxFile();
    virtual ~CxFile();

    // The virtual functions in interface order.
    virtual bool Close() = 0;
    // Reads the whole stream (Size() bytes from the start) into buffer; the bytes read.
    virtual size_t ReadWhole(void* buffer);
    // A byte flag handed to the underlying file; whether it was accepted (false here).
    virtual bool SetFlag(BYTE flag);
    // Reads up to count elements of size bytes; the number of whole elements read (0 when the data
    // ends inside the first element).
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    // The bytes written, 0 on failure.
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin: SEEK_SET, SEEK_CUR or SEEK_END.
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    // -1 when nothing is open.
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual long Error() = 0;
    virtual bool PutC(unsigned char c);
    // The byte, or -1 at the end or on failure.
    virtual long GetC();
    virtual bool IsOpen() = 0;

private:
    CxFile(const CxFile&);
    CxFile& operator=(const CxFile&);
};
