/*
 * Applies FQ_COM_CLASS to pair CFqCoSysMessageBox with its IFqSysMessageBox interface.
 */
#include "CFqCoSysMessageBox.h"

FQ_COM_CLASS(CFqCoSysMessageBox, IFqSysMessageBox);
