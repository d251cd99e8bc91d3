/*
 * Applies FQ_COM_CLASS to pair CFqCoMessageBox with its IFqMessageBox interface.
 */
#include "CFqCoMessageBox.h"

FQ_COM_CLASS(CFqCoMessageBox, IFqMessageBox);
