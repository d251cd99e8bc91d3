/*
 * Applies FQ_COM_CLASS to CFqCoMutexLogic with IFqMutexLogic as its interface.
 */
#include "CFqCoMutexLogic.h"

FQ_COM_CLASS(CFqCoMutexLogic, IFqMutexLogic);
