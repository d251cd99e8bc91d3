/*
 * Ties CFqCoContainerExtLogic to IFqContainerExtLogic through the FQ_COM_CLASS macro.
 */
#include "CFqCoContainerExtLogic.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoContainerExtLogic, IFqContainerExtLogic);
