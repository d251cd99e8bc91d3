/*
 * Computes SHA-256 digests, in one call or as data arrives in pieces. A context carries the
 * running state, the total byte count and a buffer for bytes that do not yet fill a 64-byte block;
 * Sha256Init must come first, then Sha256Update as often as needed, then Sha256Final. Whole blocks
 * go through Transform, which uses the processor's SHA instructions when they exist and the
 * context does not ask for portable code. Both routes leave the same state words, so the digest
 * does not depend on the route.
 */
#include "common/Sha256.h"

#include <cpuid.h>
#include <immintrin.h>
#include <string.h>

namespace {

// Indexed by round number, so the order matters. TransformShaNi reads the same table four words at
// a time, through unaligned loads.
const DWORD kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n has to stay within 1 to 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
inline DWORD RotateRight(DWORD x, int n) { return (x >> n) | (x << (32 - n)); }

void TransformPortable(DWORD state[8], const BYTE* data, size_t blocks)
{
    for (; blocks; --blocks, data += 64)
    {
        DWORD w[64];
        // Words are read big-endian whatever the host order: the bytes 61 62 63 80 give
        // 0x61626380.
        for (int i = 0; i < 16; ++i)
            w[i] = DWORD(data[i * 4]) << 24 | DWORD(data[i * 4 + 1]) << 16 | DWORD(data[i * 4 + 2]) << 8 |
                   DWORD(data[i * 4 + 3]);
        for (int i = 16; i < 64; ++i)
        {
            const DWORD s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const DWORD s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        DWORD a = state[0], b = state[1], c = state[2], d = state[3];
        DWORD e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i)
        {
            const DWORD t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) +
                             ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const DWORD t2 = (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) +
                             ((a & b) ^ (a & c) ^ (b & c));
            // Each round computes only two new values, for a and e; the others move down one
            // place. The moves run from h upwards so that none overwrites a value still to be
            // copied.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The block's result is added to the state it started from, which chains each block to
        // those before it.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

// The SHA extensions: two rounds per instruction, the message schedule in four-word groups. The
// stack is realigned on entry: threads here may start with a 4-byte aligned stack.
__attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer)) void TransformShaNi(DWORD state[8],
                                                                                      const BYTE* data,
                                                                                      size_t blocks)
{
    // Reverses the bytes inside each 32-bit lane, the vector form of the big-endian load in
    // TransformPortable.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // The instructions take the state as (A, B, E, F) and (C, D, G, H), highest word first.
    abcd = _mm_shuffle_epi32(abcd, 0xB1);          // C D A B
    efgh = _mm_shuffle_epi32(efgh, 0x1B);          // E F G H reversed
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8); // A B E F
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);
    for (; blocks; --blocks, data += 64)
    {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i msg[4];
        for (int i = 0; i < 4; ++i)
            msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        for (int group = 0; group < 16; ++group)
        {
            __m128i m = _mm_add_epi32(msg[group & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[group * 4])));
            // After two rounds the old A, B, E, F are the new C, D, G, H. So the result goes into
            // cdgh, and the next instruction swaps the roles back without moving data.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, m);
            // The instruction takes its two round inputs from the low half of m, so the upper two
            // words are brought down for the second pair.
            m = _mm_shuffle_epi32(m, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, m);
            // msg is a ring of four groups. Group 0 replaces words 0 to 3 with 16 to 19 and group
            // 11 produces 60 to 63, so the last four groups need no new words.
            if (group < 12)
            {
                // Words 4(group + 4) .. +3 from the four groups before them.
                __m128i next = _mm_sha256msg1_epu32(msg[group & 3], msg[(group + 1) & 3]);
                // Supplies the w[i - 7] term: for words 16 to 19 the shifted pair yields words 9
                // to 12.
                next = _mm_add_epi32(next, _mm_alignr_epi8(msg[(group + 3) & 3], msg[(group + 2) & 3], 4));
                msg[group & 3] = _mm_sha256msg2_epu32(next, msg[(group + 3) & 3]);
            }
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the packing done on entry, so that state is again A to H in memory order, as the
    // portable code keeps it.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

bool DetectShaNi()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
    // Leaf 7 holds the SHA bit and may be read only when the processor reports that leaf.
    if (!ssse3 || !sse41 || __get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_SHA) != 0;
}

void Transform(const tagSha256Context* context, DWORD state[8], const BYTE* data, size_t blocks)
{
    static const bool s_shaNi = DetectShaNi();
    if (s_shaNi && !context->portable)
        TransformShaNi(state, data, blocks);
    else
        TransformPortable(state, data, blocks);
}

}  // namespace

bool Sha256HasCpuSupport()
{
    static const bool s_shaNi = DetectShaNi();
    return s_shaNi;
}

void Sha256Init(tagSha256Context* context, bool portableOnly)
{
    static const DWORD kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(context->state, kInitial, sizeof(kInitial));
    context->length = 0;
    context->buffered = 0;
    context->portable = portableOnly;
    memset(context->buffer, 0, sizeof(context->buffer));
}

// Tops up a partly filled buffer first, then hashes whole blocks straight from the caller's memory
// and copies only the rest. With 10 bytes buffered, 130 new ones split into 54 to complete the
// block, 64 hashed in place and 12 kept. Between calls buffered stays below 64.
void Sha256Update(tagSha256Context* context, const void* data, size_t length)
{
    if (length == 0 || !data)
        return;
    const BYTE* in = static_cast<const BYTE*>(data);
    context->length += length;
    if (context->buffered)
    {
        size_t take = 64 - context->buffered;
        if (take > length)
            take = length;
        memcpy(context->buffer + context->buffered, in, take);
        context->buffered += DWORD(take);
        in += take;
        length -= take;
        if (context->buffered < 64)
            return;
        Transform(context, context->state, context->buffer, 1);
        context->buffered = 0;
    }
    if (length >= 64)
    {
        Transform(context, context->state, in, length / 64);
        in += length & ~size_t(63);
        length &= 63;
    }
    if (length)
    {
        memcpy(context->buffer, in, length);
        context->buffered = DWORD(length);
    }
}

void Sha256Final(BYTE digest[32], tagSha256Context* context)
{
    // Taken before the padding goes through Sha256Update, which adds to length.
    const unsigned long long bits = context->length * 8;
    BYTE tail[72] = {0x80};
    // Pads so that the 8 length bytes end a block. 3 buffered bytes give 53 + 8, filling one
    // block; 56 leave no room for the length, so 64 + 8 run to the end of the next. That is the
    // largest case and needs all 72 bytes of tail.
    const size_t pad = context->buffered < 56 ? 56 - context->buffered : 120 - context->buffered;
    for (int i = 0; i < 8; ++i)
        tail[pad + i] = BYTE(bits >> (56 - 8 * i));
    Sha256Update(context, tail, pad + 8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = BYTE(context->state[i] >> (24 - 8 * j));
    context->buffered = 0;
}

void Sha256Digest(const void* data, size_t length, BYTE digest[32])
{
    tagSha256Context context;
    Sha256Init(&context);
    Sha256Update(&context, data, length);
    Sha256Final(digest, &context);
}
