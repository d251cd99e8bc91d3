/*
 * Ties CFqCoSpinControl to its primary interface, IFqSpinControl, through FQ_COM_CLASS.
 */
#include "CFqCoSpinControl.h"

FQ_COM_CLASS(CFqCoSpinControl, IFqSpinControl);
