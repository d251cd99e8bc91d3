/*
 * Applies FQ_COM_CLASS to the floating window's COM class, paired with IFqFloatingWnd.
 */
#include "CFqCoFloatingWnd.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoFloatingWnd, IFqFloatingWnd);
