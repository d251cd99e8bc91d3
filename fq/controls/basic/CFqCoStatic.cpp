/*
 * Hands CFqCoStatic and its interface IFqStatic to the COM class macro.
 */
#include "CFqCoStatic.h"

FQ_COM_CLASS(CFqCoStatic, IFqStatic);
