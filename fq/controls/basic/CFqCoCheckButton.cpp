/*
 * Applies FQ_COM_CLASS to CFqCoCheckButton and its primary interface IFqCheckButton.
 */
#include "CFqCoCheckButton.h"

FQ_COM_CLASS(CFqCoCheckButton, IFqCheckButton);
