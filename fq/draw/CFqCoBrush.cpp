/*
 * Binds the CFqCoBrush class to its IFqBrush interface through FQ_COM_CLASS.
 */
#include "CFqCoBrush.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoBrush, IFqBrush);
