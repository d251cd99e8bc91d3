/*
 * Hands CFqCoEdit and its interface IFqEdit to the COM class macro.
 */
#include "CFqCoEdit.h"

FQ_COM_CLASS(CFqCoEdit, IFqEdit);
