// SHA-256 message digest (FIPS 180-4) on caller-owned state. Uses the processor's SHA instructions
// where it has them (checked once), the portable rounds otherwise; both give the same digest.
#pragma once

#include <windows.h>

#include <stddef.h>

struct tagSha256Context
{
    DWORD state[8];
    unsigned long long length; // bytes hashed so far
    BYTE buffer[64];           // the block being filled
    DWORD buffered;            // bytes waiting in buffer
    bool portable;             // the portable rounds even where the instructions exist
};

// portableOnly: never the processor's instructions (to compare the two).
void Sha256Init(tagSha256Context* context, bool portableOnly = false);
void Sha256Update(tagSha256Context* context, const void* data, size_t length);
void Sha256Final(BYTE digest[32], tagSha256Context* context);

// One-shot digest of a memory block.
void Sha256Digest(const void* data, size_t length, BYTE digest[32]);
// Whether this processor has the SHA instructions that Sha256Update uses.
bool Sha256HasCpuSupport();
