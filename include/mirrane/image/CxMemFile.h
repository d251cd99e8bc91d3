// A CxFile over memory. Made with a buffer it reads and writes that buffer in place (fixed size, not
// owned); made without one it owns a buffer that grows as it is written.
#pragma once

#include "mirrane/image/CxFile.h"

class JV_API CxMemFile : public CxFile {
public:
    CxMemFile(BYTE* buffer = NULL, DWORD size = 0);
    ~CxMemFile() override;

    // Opens an empty growing buffer (when none was given); false when already open.
    bool Open();
    // The bytes. With detach the caller takes an owned buffer and frees it with FreeBuffer; the
    // stream is then empty and closed.
    BYTE* GetBuffer(bool detach = true);
    static void FreeBuffer(BYTE* buffer);

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool IsOpen() override;

protected:
    bool Grow(size_t size);

    BYTE* m_buffer;
    size_t m_size;      // bytes of data
    size_t m_capacity;  // bytes allocated (owned buffers)
    size_t m_pos;
    bool m_owned;
    bool m_open;
};
