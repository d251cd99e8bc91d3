/*
 * Applies FQ_COM_CLASS to pair class CFqCoAction with its interface IFqAction.
 */
#include "CFqCoAction.h"

FQ_COM_CLASS(CFqCoAction, IFqAction);
