/*
 * Applies FQ_COM_CLASS to pair CFqCoStandardWin with its IFqStandardWin interface.
 */
#include "CFqCoStandardWin.h"

FQ_COM_CLASS(CFqCoStandardWin, IFqStandardWin);
