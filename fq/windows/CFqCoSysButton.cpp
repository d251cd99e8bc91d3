/*
 * Applies FQ_COM_CLASS to pair CFqCoSysButton with its IFqSysButton interface.
 */
#include "CFqCoSysButton.h"

FQ_COM_CLASS(CFqCoSysButton, IFqSysButton);
