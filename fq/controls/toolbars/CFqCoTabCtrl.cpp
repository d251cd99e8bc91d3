/*
 * Ties the COM class CFqCoTabCtrl to its main interface, IFqTabCtrl.
 */
#include "CFqCoTabCtrl.h"

FQ_COM_CLASS(CFqCoTabCtrl, IFqTabCtrl);
