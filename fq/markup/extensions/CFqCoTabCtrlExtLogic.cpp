/*
 * Ties CFqCoTabCtrlExtLogic to IFqTabCtrlExtLogic through the FQ_COM_CLASS macro.
 */
#include "CFqCoTabCtrlExtLogic.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoTabCtrlExtLogic, IFqTabCtrlExtLogic);
