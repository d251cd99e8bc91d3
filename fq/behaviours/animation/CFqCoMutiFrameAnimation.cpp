/*
 * Applies FQ_COM_CLASS to pair class CFqCoMutiFrameAnimation with its interface
 * IFqMutiFrameAnimation.
 */
#include "CFqCoMutiFrameAnimation.h"

FQ_COM_CLASS(CFqCoMutiFrameAnimation, IFqMutiFrameAnimation);
