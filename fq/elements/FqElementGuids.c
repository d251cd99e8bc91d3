/* The interface ids of the element interface files, generated beside their headers. */
#include "FqDataTypes_i.c"
#include "FqElement_i.c"
#include "FqMarkupServices_i.c"
