/*
 * Applies the COM class macro to the data setter's class.
 */
#include "CFqCoDataSetter.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoDataSetter, IFqDataSetter);
