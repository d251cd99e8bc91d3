/*
 * Applies FQ_COM_CLASS to pair CFqCoMessageBox2 with its IFqMessageBox2 interface.
 */
#include "CFqCoMessageBox2.h"

FQ_COM_CLASS(CFqCoMessageBox2, IFqMessageBox2);
