/*
 * Applies the COM class macro to CFqCoFlash with IFqFlash.
 */
#include "CFqCoFlash.h"

FQ_COM_CLASS(CFqCoFlash, IFqFlash);
