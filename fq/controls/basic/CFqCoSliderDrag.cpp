/*
 * Hands CFqCoSliderDrag and its interface IFqSliderDrag to the COM class macro.
 */
#include "CFqCoSliderDrag.h"

FQ_COM_CLASS(CFqCoSliderDrag, IFqSliderDrag);
