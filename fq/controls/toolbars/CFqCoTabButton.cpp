/*
 * Ties the COM class CFqCoTabButton to its main interface, IFqTabButton.
 */
#include "CFqCoTabButton.h"

FQ_COM_CLASS(CFqCoTabButton, IFqTabButton);
