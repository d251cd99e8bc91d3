/*
 * Applies FQ_COM_CLASS to the popup window's COM class, paired with IFqPopupWin.
 */
#include "CFqCoPopupWin.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoPopupWin, IFqPopupWin);
