/*
 * Applies FQ_COM_CLASS to CFqCoTrigger with IFqTrigger as its interface.
 */
#include "CFqCoTrigger.h"

FQ_COM_CLASS(CFqCoTrigger, IFqTrigger);
