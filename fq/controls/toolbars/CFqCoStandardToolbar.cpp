/*
 * Ties the COM class CFqCoStandardToolbar to its main interface, IFqStandardToolbar.
 */
#include "CFqCoStandardToolbar.h"

FQ_COM_CLASS(CFqCoStandardToolbar, IFqStandardToolbar);
