/*
 * Applies FQ_COM_CLASS to CFqCoComboButton and its primary interface IFqComboButton.
 */
#include "CFqCoComboButton.h"

FQ_COM_CLASS(CFqCoComboButton, IFqComboButton);
