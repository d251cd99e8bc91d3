/*
 * Applies FQ_COM_CLASS to pair class CFqCoSeriateAnimation with its interface IFqSeriateAnimation.
 */
#include "CFqCoSeriateAnimation.h"

FQ_COM_CLASS(CFqCoSeriateAnimation, IFqSeriateAnimation);
