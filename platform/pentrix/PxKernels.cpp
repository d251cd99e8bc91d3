// Compiled with -msse2.
#include "PxKernels.h"

#include <emmintrin.h>
#include <string.h>

#include "pentrix/Pentrix.h"
#include "pentrix/PentrixColorMath.h"

using pxcolor::Div255;

namespace px {
namespace {

// Premultiplied source-over: s + d * (255 - alpha) / 255. Half red 0x80800000 over opaque blue
// 0xFF0000FF gives 0xFF80007F. A source with alpha 0 but some colour is not skipped; its colour is
// added.
inline DWORD Over1(DWORD d, DWORD s) {
    unsigned sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0 && s == 0) return d;
    unsigned inv = 255 - sa;
    unsigned b = (s & 255) + Div255((d & 255) * inv);
    unsigned g = ((s >> 8) & 255) + Div255(((d >> 8) & 255) * inv);
    unsigned r = ((s >> 16) & 255) + Div255(((d >> 16) & 255) * inv);
    unsigned a = sa + Div255((d >> 24) * inv);
    // A source channel larger than its alpha can push the sum past 255, which would spill into the
    // next channel when packed. Over4 gets the same limit from its saturating pack.
    if (b > 255) b = 255;
    if (g > 255) g = 255;
    if (r > 255) r = 255;
    if (a > 255) a = 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Scales alpha together with the colours so the result stays premultiplied: 0x80400000 with ca 128
// becomes 0x40200000.
inline DWORD Scale1(DWORD s, unsigned ca) {
    return (Div255((s >> 24) * ca) << 24) | (Div255(((s >> 16) & 255) * ca) << 16) |
           (Div255(((s >> 8) & 255) * ca) << 8) | Div255((s & 255) * ca);
}

// Ignores the source's top byte and treats the pixel as opaque. An opaque target stays opaque,
// since 255 * ca + 255 * (255 - ca) = 65025, which divides back to 255.
inline DWORD OpaqueConst1(DWORD d, DWORD s, unsigned ca) {
    unsigned inv = 255 - ca;
    unsigned b = Div255((s & 255) * ca + (d & 255) * inv);
    unsigned g = Div255(((s >> 8) & 255) * ca + ((d >> 8) & 255) * inv);
    unsigned r = Div255(((s >> 16) & 255) * ca + ((d >> 16) & 255) * inv);
    unsigned a = Div255(255 * ca + (d >> 24) * inv);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Divides by 255 with rounding, without a division: add 128, add the value's own high byte, take
// the high byte. 32640 becomes 32768, then 32896, then 128. Inputs up to 65025 stay within an
// unsigned 16-bit lane, so the shifts must be logical ones.
inline __m128i Div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha (lanes 3 and 7 of eight 16-bit lanes) copied to its four lanes.
inline __m128i BroadcastAlpha(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
}

// Source-over of four premultiplied pixels s (already scaled) onto d.
inline __m128i Over4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    __m128i ilo = _mm_sub_epi16(c255, BroadcastAlpha(slo));
    __m128i ihi = _mm_sub_epi16(c255, BroadcastAlpha(shi));
    // The product is at most 255 * 255 = 65025, so the low 16 bits that mullo keeps are the whole
    // result.
    dlo = Div255x8(_mm_mullo_epi16(dlo, ilo));
    dhi = Div255x8(_mm_mullo_epi16(dhi, ihi));
    // Sums reach at most 510, which is positive as a signed lane, and the pack cuts them to 255.
    return _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
}

}  // namespace

// memmove permits the two rows to overlap, as when a surface is copied within itself.
void RowCopy(DWORD* d, const DWORD* s, int n) {
    if (n > 0 && d != s) memmove(d, s, (size_t)n * 4);
}

// Works on blocks of four pixels with unaligned loads, then finishes the last zero to three
// singly: with n = 10, blocks start at 0 and 4 and pixels 8 and 9 are left.
void RowOver(DWORD* d, const DWORD* s, int n) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32((int)0xFF000000);
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128((const __m128i*)(s + i));
        __m128i a = _mm_and_si128(sv, amask);
        // All sixteen mask bits set means all four pixels are opaque, so they replace the target
        // without reading it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, amask)) == 0xFFFF) {
            _mm_storeu_si128((__m128i*)(d + i), sv);
            continue;
        }
        // Tests the whole pixel, not just alpha, because a colour with alpha 0 still adds to the
        // target.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
        __m128i dv = _mm_loadu_si128((const __m128i*)(d + i));
        _mm_storeu_si128((__m128i*)(d + i), Over4(dv, sv));
    }
    for (; i < n; i++) d[i] = Over1(d[i], s[i]);
}

// Scales each source pixel by ca first and then blends it, so ca multiplies the pixel's own alpha.
// The full and zero cases leave early.
void RowOverConst(DWORD* d, const DWORD* s, int n, unsigned ca) {
    if (ca >= 255) {
        RowOver(d, s, n);
        return;
    }
    if (ca == 0) return;
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i cav = _mm_set1_epi16((short)ca);
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128((const __m128i*)(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
        __m128i slo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), cav));
        __m128i shi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), cav));
        __m128i dv = _mm_loadu_si128((const __m128i*)(d + i));
        _mm_storeu_si128((__m128i*)(d + i), Over4(dv, _mm_packus_epi16(slo, shi)));
    }
    for (; i < n; i++) d[i] = Over1(d[i], Scale1(s[i], ca));
}

// Mixes source and target by ca alone, as the source has no alpha of its own; its top byte is
// forced to 255 in every path that writes.
void RowOpaqueConst(DWORD* d, const DWORD* s, int n, unsigned ca) {
    if (ca >= 255) {
        RowCopy(d, s, n);
        for (int i = 0; i < n; i++) d[i] |= 0xFF000000u;
        return;
    }
    if (ca == 0) return;
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32((int)0xFF000000);
    const __m128i cav = _mm_set1_epi16((short)ca);
    const __m128i inv = _mm_set1_epi16((short)(255 - ca));
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_or_si128(_mm_loadu_si128((const __m128i*)(s + i)), amask);
        __m128i dv = _mm_loadu_si128((const __m128i*)(d + i));
        // The two weights add up to 255, so the sum never exceeds 65025 and fits the lane. Adding
        // before dividing means rounding happens only once.
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), cav),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), inv));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), cav),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), inv));
        _mm_storeu_si128((__m128i*)(d + i), _mm_packus_epi16(Div255x8(lo), Div255x8(hi)));
    }
    for (; i < n; i++) d[i] = OpaqueConst1(d[i], s[i], ca);
}

// Expects a premultiplied colour. An opaque one overwrites, zero changes nothing, and the rest is
// blended over the target.
void RowFill(DWORD* d, int n, DWORD color) {
    if ((color >> 24) == 255) {
        int i = 0;
        __m128i c = _mm_set1_epi32((int)color);
        for (; i + 4 <= n; i += 4) _mm_storeu_si128((__m128i*)(d + i), c);
        for (; i < n; i++) d[i] = color;
        return;
    }
    if (color == 0) return;
    int i = 0;
    __m128i c = _mm_set1_epi32((int)color);
    for (; i + 4 <= n; i += 4) {
        __m128i dv = _mm_loadu_si128((const __m128i*)(d + i));
        _mm_storeu_si128((__m128i*)(d + i), Over4(dv, c));
    }
    for (; i < n; i++) d[i] = Over1(d[i], color);
}

// Skips pixels whose low 24 bits equal the key, whatever their top byte. The others are blended by
// their own alpha when over is set; otherwise ca alone sets the mix, and at 255 the pixel is
// stored as it is.
void RowKeyed(DWORD* d, const DWORD* s, int n, DWORD key, bool over, unsigned ca) {
    key &= 0xFFFFFFu;
    for (int i = 0; i < n; i++) {
        DWORD p = s[i];
        if ((p & 0xFFFFFFu) == key) continue;
        if (!over) {
            d[i] = ca >= 255 ? p : OpaqueConst1(d[i], p, ca);
        } else {
            d[i] = Over1(d[i], ca >= 255 ? p : Scale1(p, ca));
        }
    }
}

// Mixes rows a and b with weight w out of 256: 0 gives a, 256 gives b. With a = 0, b = 255 and w =
// 64, a channel becomes (16320 + 128) >> 8 = 64. The largest sum, 65408, still fits an unsigned
// lane.
void RowLerp(DWORD* d, const DWORD* a, const DWORD* b, int n, unsigned w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wv = _mm_set1_epi16((short)w), iv = _mm_set1_epi16((short)(256 - w));
    const __m128i half = _mm_set1_epi16(128);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i av = _mm_loadu_si128((const __m128i*)(a + i)), bv = _mm_loadu_si128((const __m128i*)(b + i));
        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(av, zero), iv),
                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(bv, zero), wv)),
                                   half);
        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(av, zero), iv),
                                                 _mm_mullo_epi16(_mm_unpackhi_epi8(bv, zero), wv)),
                                   half);
        _mm_storeu_si128((__m128i*)(d + i), _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    unsigned iw = 256 - w;
    // Leftover pixels use the same weights and rounding as the blocks, so no seam shows at the
    // right end.
    for (; i < n; i++) {
        DWORD x = a[i], y = b[i];
        DWORD rb = (((x & 0xFF00FFu) * iw + (y & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
        DWORD ag = ((((x >> 8) & 0xFF00FFu) * iw + ((y >> 8) & 0xFF00FFu) * w + 0x800080u)) & 0xFF00FF00u;
        d[i] = rb | ag;
    }
}

// Picks the kernel once per draw call. A key takes precedence over alpha, which then survives only
// as keyOver. At full constant alpha the cheaper kOver or kCopy is chosen, and kCopy carries the
// source's top byte over unchanged.
RowOp MakeRowOp(DWORD filter, unsigned ca) {
    RowOp op;
    op.ca = ca > 255 ? 255 : ca;
    op.key = filter & PX_FILTER_COLOR;
    op.keyOver = (filter & PX_FILTER_ALPHA) != 0;
    if (filter & PX_FILTER_KEY)
        op.kind = RowOp::kKeyed;
    else if (filter & PX_FILTER_ALPHA)
        op.kind = op.ca >= 255 ? RowOp::kOver : RowOp::kOverConst;
    else
        op.kind = op.ca >= 255 ? RowOp::kCopy : RowOp::kOpaqueConst;
    return op;
}

// An empty row or a constant alpha of 0 writes nothing, whichever kernel was chosen.
void ApplyRow(const RowOp& op, DWORD* d, const DWORD* s, int n) {
    if (n <= 0 || op.ca == 0) return;
    switch (op.kind) {
    case RowOp::kCopy: RowCopy(d, s, n); break;
    case RowOp::kOver: RowOver(d, s, n); break;
    case RowOp::kOverConst: RowOverConst(d, s, n, op.ca); break;
    case RowOp::kOpaqueConst: RowOpaqueConst(d, s, n, op.ca); break;
    case RowOp::kKeyed: RowKeyed(d, s, n, op.key, op.keyOver, op.ca); break;
    }
}

}  // namespace px
