/*
 * Applies the class macro that pairs CFqCoHorzSplitter with IFqHorzSplitter.
 */
#include "CFqCoHorzSplitter.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoHorzSplitter, IFqHorzSplitter);
