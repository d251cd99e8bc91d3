// TEA block cipher (16 rounds, big-endian words) and the engine's chained stream mode.
#pragma once

#include <windows.h>

// key: 16 bytes; blocks: 8 bytes. In and out may be the same memory.
void TeaEncryptBlock(const BYTE* in, const BYTE* key, BYTE* out);
void TeaDecryptBlock(const BYTE* in, const BYTE* key, BYTE* out);

// Cipher text length for n plain bytes: the smallest multiple of 8 not below n + 10.
int TeaStreamCipherLength(int plainLength);

// output must hold length + 17 bytes; *outLength receives the cipher text length.
void TeaStreamEncrypt(const BYTE* data, int length, const BYTE* key, BYTE* output, int* outLength);

// On entry *ioLength is the output's capacity; on success it is the plain length.
BOOL TeaStreamDecrypt(const BYTE* cipher, int length, const BYTE* key, BYTE* output, int* ioLength);
