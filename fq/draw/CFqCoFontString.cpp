/*
 * Binds the CFqCoFontString class to its IFqFontString interface through FQ_COM_CLASS.
 */
#include "CFqCoFontString.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoFontString, IFqFontString);
