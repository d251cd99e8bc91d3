/*
 * Encrypts 8-byte blocks with TEA and builds a chained mode for data of any length on top. The
 * stream starts with a head byte whose low three bits give the filler count and ends with seven
 * zero bytes. Each plain block is XORed with the previous cipher block before the block cipher and
 * with the previous mixed block after it; decryption undoes both. Decryption gets the plain length
 * from the head byte and refuses a stream whose tail is not zero.
 */
#include "Tea.h"

#include <string.h>

namespace {

const DWORD kDelta = 0x9E3779B9;
const int kRounds = 16;

inline DWORD ReadBE(const BYTE* p)
{
    // Each byte is widened to DWORD before the shift, so a top byte of 0x80 or more does not run
    // into the sign bit of an int.
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

inline void WriteBE(BYTE* p, DWORD v)
{
    p[0] = BYTE(v >> 24);
    p[1] = BYTE(v >> 16);
    p[2] = BYTE(v >> 8);
    p[3] = BYTE(v);
}

// Filler bytes only need to vary between calls; the state is shared and unlocked on purpose.
DWORD g_randomState = 0;
bool g_randomSeeded = false;

BYTE RandomByte()
{
    if (!g_randomSeeded)
    {
        g_randomState = GetCurrentProcessId() * 100 + GetTickCount();
        g_randomSeeded = true;
    }
    g_randomState = g_randomState * 214013 + 2531011;
    return BYTE((g_randomState >> 16) & 0xFF);
}

inline void Xor8(BYTE* out, const BYTE* a, const BYTE* b)
{
    for (int i = 0; i < 8; ++i)
        out[i] = a[i] ^ b[i];
}

}  // namespace

void TeaEncryptBlock(const BYTE* in, const BYTE* key, BYTE* out)
{
    // Both words are loaded before out is written, which is what lets in and out be the same
    // memory.
    DWORD y = ReadBE(in), z = ReadBE(in + 4);
    DWORD k0 = ReadBE(key), k1 = ReadBE(key + 4), k2 = ReadBE(key + 8), k3 = ReadBE(key + 12);
    DWORD sum = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        sum += kDelta;
        y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        // This uses the y just updated, so decryption has to undo z before y.
        z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    }
    WriteBE(out, y);
    WriteBE(out + 4, z);
}

void TeaDecryptBlock(const BYTE* in, const BYTE* key, BYTE* out)
{
    DWORD y = ReadBE(in), z = ReadBE(in + 4);
    DWORD k0 = ReadBE(key), k1 = ReadBE(key + 4), k2 = ReadBE(key + 8), k3 = ReadBE(key + 12);
    // Starts from the sum encryption ends with, reduced to 32 bits: 0x9E3779B9 * 16 gives
    // 0xE3779B90.
    DWORD sum = kDelta * kRounds;
    for (int i = 0; i < kRounds; ++i)
    {
        z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        sum -= kDelta;
    }
    WriteBE(out, y);
    WriteBE(out + 4, z);
}

int TeaStreamCipherLength(int plainLength)
{
    // For 5 bytes, 15 % 8 is 7, so filler is 1 and the total 16. For 6 bytes, 16 % 8 is 0 and the
    // outer % 8 turns the resulting 8 into 0.
    int filler = (8 - (plainLength + 10) % 8) % 8;
    return plainLength + 10 + filler;
}

void TeaStreamEncrypt(const BYTE* data, int length, const BYTE* key, BYTE* output, int* outLength)
{
    if (length < 0 || !output || !key || (length > 0 && !data))
    {
        if (outLength)
            *outLength = 0;
        return;
    }
    const int filler = (8 - (length + 10) % 8) % 8;
    const int total = length + 10 + filler;

    // Plain stream: head byte, filler, two random bytes, the data, seven zero bytes. Built block by
    // block so no temporary copy of the data is needed.
    BYTE prevCipher[8] = {0};
    BYTE prevMixed[8] = {0};
    int dataPos = 0;
    int streamPos = 0;
    // With 5 data bytes and filler 1, data starts at 4 and ends at 8, leaving positions 9 to 15
    // for the seven zeros.
    const int dataStart = 1 + filler + 2;
    for (int block = 0; block < total / 8; ++block)
    {
        BYTE plain[8];
        for (int j = 0; j < 8; ++j, ++streamPos)
        {
            if (streamPos == 0)
                plain[j] = BYTE((RandomByte() & 0xF8) | filler);
            else if (streamPos < dataStart)
                plain[j] = RandomByte();
            else if (dataPos < length)
                plain[j] = data[dataPos++];
            else
                plain[j] = 0;
        }
        BYTE mixed[8];
        Xor8(mixed, plain, prevCipher);
        BYTE enc[8];
        TeaEncryptBlock(mixed, key, enc);
        // A block is written before all the data is read, so output must not overlap data.
        Xor8(output + block * 8, enc, prevMixed);
        memcpy(prevCipher, output + block * 8, 8);
        memcpy(prevMixed, mixed, 8);
    }
    if (outLength)
        *outLength = total;
}

BOOL TeaStreamDecrypt(const BYTE* cipher, int length, const BYTE* key, BYTE* output, int* ioLength)
{
    // Even empty data encrypts to 16 bytes: 10 fixed bytes and 6 of filler.
    if (!cipher || !key || !ioLength || length < 16 || length % 8 != 0)
        return FALSE;

    BYTE mixed[8];  // Q(k)
    TeaDecryptBlock(cipher, key, mixed);
    const int filler = mixed[0] & 7;
    const int plainLength = length - filler - 10;
    // A head byte can claim too much filler: length 16 with filler 7 gives -1 and is refused.
    if (plainLength < 0 || plainLength > *ioLength || (plainLength > 0 && !output))
        return FALSE;

    const BYTE zero[8] = {0};
    const BYTE* prevCipher = zero;  // C(k-1)
    int block = 0;
    int pos = 0;  // position inside the current block
    const int skip = 1 + filler + 2;
    // This adds up to length again, so the loop visits each stream byte once.
    const int total = skip + plainLength + 7;

    for (int streamPos = 0; streamPos < total; ++streamPos, ++pos)
    {
        if (pos == 8)
        {
            ++block;
            if ((block + 1) * 8 > length)
                return FALSE;
            BYTE in[8];
            // The mixed block still holds the previous block's value here, which is the one
            // encryption XORed in last.
            Xor8(in, cipher + block * 8, mixed);
            TeaDecryptBlock(in, key, mixed);
            prevCipher = cipher + (block - 1) * 8;
            pos = 0;
        }
        BYTE b = mixed[pos] ^ prevCipher[pos];
        if (streamPos < skip)
            continue;
        // Data is written before the zero tail is checked, so after FALSE the output may hold
        // unusable bytes, while *ioLength keeps its old value.
        if (streamPos < skip + plainLength)
            output[streamPos - skip] = b;
        else if (b != 0)
            return FALSE;
    }
    *ioLength = plainLength;
    return TRUE;
}
