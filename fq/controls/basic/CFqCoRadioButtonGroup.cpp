/*
 * Applies FQ_COM_CLASS to CFqCoRadioButtonGroup and its primary interface IFqRadioButtonGroup.
 */
#include "CFqCoRadioButtonGroup.h"

FQ_COM_CLASS(CFqCoRadioButtonGroup, IFqRadioButtonGroup);
