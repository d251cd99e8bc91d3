// MD5 message digest (RFC 1321), used to digest typed passwords before they leave the edit control.
#pragma once

#include <cstddef>

// Writes the 16-byte digest of `length` bytes at `data` into `out`, in the byte order of RFC 1321.
// Keeps no state between calls; `data` may be null when `length` is 0.
void MD5Digest(unsigned char out[16], const void *data, size_t length);
