/*
 * Applies FQ_COM_CLASS to pair CFqCoMessageBoxBtElement with its IFqMessageBoxBtElement interface.
 */
#include "CFqCoMessageBoxBtElement.h"

FQ_COM_CLASS(CFqCoMessageBoxBtElement, IFqMessageBoxBtElement);
