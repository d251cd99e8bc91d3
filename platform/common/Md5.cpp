#include "common/Md5.h"

#include <string.h>

namespace {

inline DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

inline DWORD F(DWORD x, DWORD y, DWORD z) { return (x & y) | (~x & z); }
inline DWORD G(DWORD x, DWORD y, DWORD z) { return (x & z) | (y & ~z); }
inline DWORD H(DWORD x, DWORD y, DWORD z) { return x ^ y ^ z; }
inline DWORD I(DWORD x, DWORD y, DWORD z) { return y ^ (x | ~z); }

const DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

void Transform(DWORD state[4], const BYTE block[64])
{
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = DWORD(block[i * 4]) | (DWORD(block[i * 4 + 1]) << 8) | (DWORD(block[i * 4 + 2]) << 16) |
               (DWORD(block[i * 4 + 3]) << 24);

    DWORD a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        DWORD f;
        int g;
        if (i < 16)      { f = F(b, c, d); g = i; }
        else if (i < 32) { f = G(b, c, d); g = (5 * i + 1) & 15; }
        else if (i < 48) { f = H(b, c, d); g = (3 * i + 5) & 15; }
        else             { f = I(b, c, d); g = (7 * i) & 15; }
        DWORD t = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(tagMD5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->count[0] = context->count[1] = 0;
    context->buffered = 0;
    memset(context->buffer, 0, sizeof(context->buffer));
}

void MD5Update(tagMD5Context* context, const void* data, unsigned int length)
{
    if (length == 0 || !data)
        return;
    const BYTE* in = static_cast<const BYTE*>(data);

    DWORD bitsLow = DWORD(length) << 3;
    context->count[0] += bitsLow;
    if (context->count[0] < bitsLow)
        ++context->count[1];
    context->count[1] += DWORD(length) >> 29;

    while (length > 0)
    {
        unsigned int take = 64 - context->buffered;
        if (take > length)
            take = length;
        memcpy(context->buffer + context->buffered, in, take);
        context->buffered += take;
        in += take;
        length -= take;
        if (context->buffered == 64)
        {
            Transform(context->state, context->buffer);
            context->buffered = 0;
        }
    }
}

void MD5Final(BYTE digest[16], tagMD5Context* context)
{
    BYTE lengthBytes[8];
    for (int i = 0; i < 4; ++i)
    {
        lengthBytes[i] = BYTE(context->count[0] >> (8 * i));
        lengthBytes[4 + i] = BYTE(context->count[1] >> (8 * i));
    }

    static const BYTE padding[64] = {0x80};
    unsigned int padLength = context->buffered < 56 ? 56 - context->buffered : 120 - context->buffered;
    MD5Update(context, padding, padLength);
    MD5Update(context, lengthBytes, 8);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = BYTE(context->state[i] >> (8 * j));
    context->buffered = 0;
}

void MD5Digest(const void* data, unsigned int length, BYTE digest[16])
{
    tagMD5Context context;
    MD5Init(&context);
    MD5Update(&context, data, length);
    MD5Final(digest, &context);
}
