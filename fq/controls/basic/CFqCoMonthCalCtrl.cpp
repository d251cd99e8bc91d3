/*
 * Applies FQ_COM_CLASS to CFqCoMonthCalCtrl and its primary interface IFqMonthCalCtrl.
 */
#include "CFqCoMonthCalCtrl.h"

FQ_COM_CLASS(CFqCoMonthCalCtrl, IFqMonthCalCtrl);
