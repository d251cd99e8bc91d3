/*
 * Applies FQ_COM_CLASS to pair class CFqCoFormula with its interface IFqFormula.
 */
#include "CFqCoFormula.h"

FQ_COM_CLASS(CFqCoFormula, IFqFormula);
