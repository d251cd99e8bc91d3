/*
 * Binds the CFqCoFont class to its IFqFont interface through FQ_COM_CLASS.
 */
#include "CFqCoFont.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoFont, IFqFont);
