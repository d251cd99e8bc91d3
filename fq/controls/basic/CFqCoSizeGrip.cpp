/*
 * Hands CFqCoSizeGrip and its interface IFqSizeGrip to the COM class macro.
 */
#include "CFqCoSizeGrip.h"

FQ_COM_CLASS(CFqCoSizeGrip, IFqSizeGrip);
