/*
 * Applies FQ_COM_CLASS to pair class CFqCoAnimationTrigger with its interface IFqAnimationTrigger.
 */
#include "CFqCoAnimationTrigger.h"

FQ_COM_CLASS(CFqCoAnimationTrigger, IFqAnimationTrigger);
