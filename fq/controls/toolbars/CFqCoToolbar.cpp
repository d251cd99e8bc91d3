/*
 * Ties the COM class CFqCoToolbar to its main interface, IFqToolbar.
 */
#include "CFqCoToolbar.h"

FQ_COM_CLASS(CFqCoToolbar, IFqToolbar);
