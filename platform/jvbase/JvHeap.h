// Blocks shared across modules: strings and buffers take their memory from the process heap, so a value
// made by one module that links this library may be freed by another.
#pragma once

#include <windows.h>
#include <stddef.h>

namespace JvHeap {
void* Alloc(size_t bytes);          // null on failure or for a request above 1 GB
void* Realloc(void* p, size_t bytes);
void Free(void* p);                 // null is fine
}
