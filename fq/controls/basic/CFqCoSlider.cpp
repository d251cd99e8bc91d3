/*
 * Hands CFqCoSlider and its interface IFqSlider to the COM class macro.
 */
#include "CFqCoSlider.h"

FQ_COM_CLASS(CFqCoSlider, IFqSlider);
