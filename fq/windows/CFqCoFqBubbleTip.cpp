/*
 * Applies FQ_COM_CLASS to pair CFqCoFqBubbleTip with its IFqBubbleTip interface.
 */
#include "CFqCoFqBubbleTip.h"

FQ_COM_CLASS(CFqCoFqBubbleTip, IFqBubbleTip);
