/*
 * Applies FQ_COM_CLASS to CFqCoDropView and its primary interface IFqDropView.
 */
#include "CFqCoDropView.h"

FQ_COM_CLASS(CFqCoDropView, IFqDropView);
