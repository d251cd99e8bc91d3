/*
 * Binds the CFqCoBlendDraw class to its IFqBlendDraw interface through FQ_COM_CLASS.
 */
#include "CFqCoBlendDraw.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoBlendDraw, IFqBlendDraw);
