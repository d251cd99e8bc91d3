/*
 * Ties CFqCoStateMachine to IFqStateMachine; the transition logic sits in CFqStateMachine.
 */
#include "CFqCoStateMachine.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoStateMachine, IFqStateMachine);
