/*
 * Applies FQ_COM_CLASS to pair class CFqCoAnimation with its interface IFqAnimation.
 */
#include "CFqCoAnimation.h"

FQ_COM_CLASS(CFqCoAnimation, IFqAnimation);
