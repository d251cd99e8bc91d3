// Diagnostic exports of Fq.dll.
#pragma once

#include "fq/FqApi.h"

// Counters of the module's custom memory accounting; nothing feeds them, so both are always 0.
extern "C" FQ_API unsigned int __GetFqCustMemAlloc();
extern "C" FQ_API unsigned int __GetFqCustMemNewed();

// Memory held by cached metadata trees; not measured, always 0.
extern "C" FQ_API float GetMetadataMemoryUsage();

// Live config agents, and the elements agents built from their properties and kept (never decremented).
extern "C" FQ_API float GetFqConfigAgentCount();
extern "C" FQ_API float GetFqConfigAgentSaveElmCount();
