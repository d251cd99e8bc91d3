/*
 * Applies FQ_COM_CLASS to pair class CFqCoPaddingEffect with its interface IFqPaddingEffect.
 */
#include "CFqCoPaddingEffect.h"

FQ_COM_CLASS(CFqCoPaddingEffect, IFqPaddingEffect);
