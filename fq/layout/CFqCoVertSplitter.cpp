/*
 * Applies the class macro that pairs CFqCoVertSplitter with IFqVertSplitter.
 */
#include "CFqCoVertSplitter.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoVertSplitter, IFqVertSplitter);
