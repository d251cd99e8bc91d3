/*
 * Binds the CFqCoFocusDraw class to the plain IFqDraw interface through FQ_COM_CLASS.
 */
#include "CFqCoFocusDraw.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoFocusDraw, IFqDraw);
