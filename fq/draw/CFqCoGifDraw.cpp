/*
 * Binds the CFqCoGifDraw class to its IFqGifDraw interface through FQ_COM_CLASS.
 */
#include "CFqCoGifDraw.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoGifDraw, IFqGifDraw);
