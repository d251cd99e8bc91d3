/*
 * Applies FQ_COM_CLASS to pair class CFqCoUIAction with its interface IFqUIAction.
 */
#include "CFqCoUIAction.h"

FQ_COM_CLASS(CFqCoUIAction, IFqUIAction);
