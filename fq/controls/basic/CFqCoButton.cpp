/*
 * Applies FQ_COM_CLASS to CFqCoButton and its primary interface IFqButton.
 */
#include "CFqCoButton.h"

FQ_COM_CLASS(CFqCoButton, IFqButton);
