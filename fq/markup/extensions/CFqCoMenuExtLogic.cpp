/*
 * Ties CFqCoMenuExtLogic to IFqMenuExtLogic through the FQ_COM_CLASS macro.
 */
#include "CFqCoMenuExtLogic.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoMenuExtLogic, IFqMenuExtLogic);
