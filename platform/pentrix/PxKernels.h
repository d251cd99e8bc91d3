// Row kernels on premultiplied 0xAARRGGBB pixels. Every blend rounds with Div255 (exact x / 255),
// the SSE2 paths give the same bytes as the scalar ones.
#pragma once

#include <windows.h>

namespace px {

// d = s.
void RowCopy(DWORD* d, const DWORD* s, int n);
// Source-over with per-pixel alpha: d = s + Div255(d * (255 - sa)).
void RowOver(DWORD* d, const DWORD* s, int n);
// Source-over with per-pixel alpha scaled by ca (0..255): s' = Div255(s * ca), d = s' + Div255(d * (255 - s'a)).
void RowOverConst(DWORD* d, const DWORD* s, int n, unsigned ca);
// Opaque source (its alpha taken as 255) at constant alpha ca: d = Div255(s * ca + d * (255 - ca)).
void RowOpaqueConst(DWORD* d, const DWORD* s, int n, unsigned ca);
// One premultiplied colour source-over (an opaque colour is a store).
void RowFill(DWORD* d, int n, DWORD color);
// The source with its key-coloured pixels (low 24 bits equal to key) left out; the others copied,
// or drawn source-over when over is set.
void RowKeyed(DWORD* d, const DWORD* s, int n, DWORD key, bool over, unsigned ca);

// d = (a * (256 - w) + b * w + 128) >> 8 per channel, w in 0..255 (one bilinear step).
void RowLerp(DWORD* d, const DWORD* a, const DWORD* b, int n, unsigned w);

// The operation a draw call applies per row.
struct RowOp {
    enum Kind { kCopy, kOver, kOverConst, kOpaqueConst, kKeyed } kind;
    unsigned ca;   // constant alpha
    DWORD key;     // kKeyed
    bool keyOver;  // kKeyed: source-over instead of copy
};

// Chooses the operation for a source with the given filter word drawn at constant alpha ca.
RowOp MakeRowOp(DWORD filter, unsigned ca);
// Applies op to one row (nothing at constant alpha 0).
void ApplyRow(const RowOp& op, DWORD* d, const DWORD* s, int n);

}  // namespace px
