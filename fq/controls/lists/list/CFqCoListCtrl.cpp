/*
 * Applies FQ_COM_CLASS to CFqCoListCtrl, with IFqListCtrl as its interface.
 */
#include "CFqCoListCtrl.h"

FQ_COM_CLASS(CFqCoListCtrl, IFqListCtrl);
