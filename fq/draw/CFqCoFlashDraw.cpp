/*
 * Binds the CFqCoFlashDraw class to its IFqFlashDraw interface through FQ_COM_CLASS.
 */
#include "CFqCoFlashDraw.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoFlashDraw, IFqFlashDraw);
