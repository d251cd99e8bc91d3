/*
 * Binds the CFqCoShape class to its IFqShape interface through FQ_COM_CLASS.
 */
#include "CFqCoShape.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoShape, IFqShape);
