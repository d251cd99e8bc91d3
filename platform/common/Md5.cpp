/*
 * Computes MD5 digests, in one call through MD5Digest or piecewise with MD5Init, any number of
 * MD5Update calls and MD5Final. The context carries the running state, the message length in bits
 * and up to 63 bytes that do not yet fill a block. Update runs Transform on each full block of 64
 * bytes, and Final pads the rest by calling Update itself. MD5 is no longer collision resistant,
 * so it does not suit signatures.
 */
#include "common/Md5.h"

#include <string.h>

namespace {

// Valid for n from 1 to 31; 0 would shift a 32-bit value by 32, which is undefined. The shifts
// used here run from 4 to 23.
inline DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

// The four rounds, sixteen steps each, written out: the message words and shifts of each step are
// constants, so nothing is looked up per step.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// Takes the bit of x where z is 1 and the bit of y where z is 0. MD5_F chooses in the same way,
// with x selecting between y and z.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Changes only its first argument. The calls below rotate the roles of a, b, c and d instead of
// moving the values, so the order of the arguments matters.
#define MD5_STEP(f, a, b, c, d, x, t, s) (a) = (b) + RotateLeft((a) + f((b), (c), (d)) + (x) + (t), (s))

void Transform(DWORD state[4], const BYTE* block)
{
    DWORD x[16];
    // Words are assembled from single bytes, low byte first, so neither the machine's byte order
    // nor the alignment of block matters: 01 02 03 04 gives 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = DWORD(block[i * 4]) | (DWORD(block[i * 4 + 1]) << 8) | (DWORD(block[i * 4 + 2]) << 16) |
               (DWORD(block[i * 4 + 3]) << 24);
    DWORD a = state[0], b = state[1], c = state[2], d = state[3];

    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

    // The second round takes word (5i + 1) mod 16 in step i: 1, 6, 11, 0 and so on.
    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

    // The third round takes word (3i + 5) mod 16: 5, 8, 11, 14, 1.
    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

    // The fourth round takes word 7i mod 16: 0, 7, 14, 5.
    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

    // Adding to the old state, rather than replacing it, chains the blocks and keeps the step from
    // being run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_I
#undef MD5_H
#undef MD5_G
#undef MD5_F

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

    // The length is kept in bits as a 64-bit number in two halves. A sum smaller than what was
    // added means the low half wrapped, so one is carried. The three bits lost by the shift go to
    // the high half: 0x20000001 bytes give 8 in the low half and 1 in the high half.
    DWORD bitsLow = DWORD(length) << 3;
    context->count[0] += bitsLow;
    if (context->count[0] < bitsLow)
        ++context->count[1];
    context->count[1] += DWORD(length) >> 29;

    if (context->buffered)
    {
        // Tops up a block begun by an earlier call; if it is still not full, the input is used up.
        unsigned int take = 64 - context->buffered;
        if (take > length)
            take = length;
        memcpy(context->buffer + context->buffered, in, take);
        context->buffered += take;
        in += take;
        length -= take;
        if (context->buffered < 64)
            return;
        Transform(context->state, context->buffer);
        context->buffered = 0;
    }
    // Whole blocks straight from the input.
    for (; length >= 64; in += 64, length -= 64)
        Transform(context->state, in);
    // Here the buffer is empty and fewer than 64 bytes are left.
    if (length)
    {
        memcpy(context->buffer, in, length);
        context->buffered = length;
    }
}

void MD5Final(BYTE digest[16], tagMD5Context* context)
{
    // The length is saved first, because the padding goes through MD5Update and would be counted
    // as well.
    BYTE lengthBytes[8];
    for (int i = 0; i < 4; ++i)
    {
        lengthBytes[i] = BYTE(context->count[0] >> (8 * i));
        lengthBytes[4 + i] = BYTE(context->count[1] >> (8 * i));
    }

    static const BYTE padding[64] = {0x80};
    // Padding is one 0x80 byte and then zeros, up to 8 bytes short of a block. With 3 bytes
    // buffered it takes 53, making 56; with 60 buffered the length no longer fits, so 60 more
    // reach 120 and the 8 length bytes complete a second block.
    unsigned int padLength = context->buffered < 56 ? 56 - context->buffered : 120 - context->buffered;
    MD5Update(context, padding, padLength);
    MD5Update(context, lengthBytes, 8);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = BYTE(context->state[i] >> (8 * j));
    // The state has been changed by the padding, so the context needs MD5Init before it is used
    // again.
    context->buffered = 0;
}

// Null data or length 0 gives the digest of an empty message, as MD5Update then adds nothing.
void MD5Digest(const void* data, unsigned int length, BYTE digest[16])
{
    tagMD5Context context;
    MD5Init(&context);
    MD5Update(&context, data, length);
    MD5Final(digest, &context);
}
