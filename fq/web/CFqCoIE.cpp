/*
 * Applies the COM class macro to CFqCoIE with IFqIE.
 */
#include "CFqCoIE.h"

FQ_COM_CLASS(CFqCoIE, IFqIE);
