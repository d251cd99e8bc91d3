/*
 * Ties CFqCoToolbarExtLogic to IFqToolbarExtLogic through the FQ_COM_CLASS macro.
 */
#include "CFqCoToolbarExtLogic.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoToolbarExtLogic, IFqToolbarExtLogic);
