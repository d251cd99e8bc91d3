/*
 * Applies FQ_COM_CLASS to CFqCoSelectLogic with IFqSelectLogic as its interface.
 */
#include "CFqCoSelectLogic.h"

FQ_COM_CLASS(CFqCoSelectLogic, IFqSelectLogic);
