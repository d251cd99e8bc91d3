/*
 * Applies the class macro that pairs CFqCoWinSBElement with IFqWinSBElement.
 */
#include "CFqCoWinSBElement.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoWinSBElement, IFqWinSBElement);
