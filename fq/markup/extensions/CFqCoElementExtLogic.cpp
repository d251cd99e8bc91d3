/*
 * Ties CFqCoElementExtLogic to IFqElementExtLogic through the FQ_COM_CLASS macro.
 */
#include "CFqCoElementExtLogic.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoElementExtLogic, IFqElementExtLogic);
