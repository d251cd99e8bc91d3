/*
 * Applies FQ_COM_CLASS to pair class CFqCoAnimationElement with its interface IFqAnimationElement.
 */
#include "CFqCoAnimationElement.h"

FQ_COM_CLASS(CFqCoAnimationElement, IFqAnimationElement);
