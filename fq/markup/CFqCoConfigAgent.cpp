/*
 * Ties CFqCoConfigAgent to the IFqConfigAgent interface through FQ_COM_CLASS.
 */
#include "CFqCoConfigAgent.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoConfigAgent, IFqConfigAgent);
