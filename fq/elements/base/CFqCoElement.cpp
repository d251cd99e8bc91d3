/*
 * Ties CFqCoElement to its interface IFqElement through the FQ_COM_CLASS macro.
 */
#include "CFqCoElement.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoElement, IFqElement);
