/*
 * Ties CFqCoControlExtLogic to IFqControlExtLogic through the FQ_COM_CLASS macro.
 */
#include "CFqCoControlExtLogic.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoControlExtLogic, IFqControlExtLogic);
