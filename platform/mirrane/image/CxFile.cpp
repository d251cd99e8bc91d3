/*
 * Supplies the parts of a stream that can be built on its Size, Seek, Read and Write, for derived
 * classes to inherit or override.
 */
#include "mirrane/image/CxFile.h"

#include <stdio.h>
#include <stdlib.h>

#include <new>

void* CxFile::operator new(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void CxFile::operator delete(void* p) { free(p); }

CxFile::CxFile() {}

CxFile::~CxFile() {}

size_t CxFile::ReadWhole(void* buffer) {
    long size = Size();
    if (!buffer || size <= 0 || !Seek(0, SEEK_SET)) return 0;
    return Read(buffer, 1, (size_t)size);
}

bool CxFile::SetFlag(BYTE) { return false; }

bool CxFile::PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }

// Gives 0 to 255, or -1 at the end or on failure.
long CxFile::GetC() {
    unsigned char c;
    return Read(&c, 1, 1) == 1 ? (long)c : -1;
}
