/*
 * Applies the COM class macro to CFlashContainer with IActiveXContainer as its interface.
 */
#include "CFlashContainer.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFlashContainer, IActiveXContainer);
