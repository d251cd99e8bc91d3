/*
 * Binds the CFqCoCanvas class to its IFqCanvas interface through FQ_COM_CLASS.
 */
#include "CFqCoCanvas.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoCanvas, IFqCanvas);
