/*
 * Applies FQ_COM_CLASS to pair class CFqCoFormulaAnimation with its interface IFqFormulaAnimation.
 */
#include "CFqCoFormulaAnimation.h"

FQ_COM_CLASS(CFqCoFormulaAnimation, IFqFormulaAnimation);
