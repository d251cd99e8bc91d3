// MD5 message digest (RFC 1321) on caller-owned state.
#pragma once

#include <windows.h>

struct tagMD5Context
{
    DWORD state[4];   // A, B, C, D
    DWORD count[2];   // message length in bits, low word first
    BYTE buffer[64];  // the block being filled
    DWORD buffered;   // bytes waiting in buffer
};

void MD5Init(tagMD5Context* context);
void MD5Update(tagMD5Context* context, const void* data, unsigned int length);
void MD5Final(BYTE digest[16], tagMD5Context* context);

// One-shot digest of a memory block.
void MD5Digest(const void* data, unsigned int length, BYTE digest[16]);
