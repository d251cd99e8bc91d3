/*
 * Sets up CFqCoRichToolTip through FQ_COM_CLASS, with IFqRichToolTip as its interface.
 */
#include "CFqCoRichToolTip.h"

FQ_COM_CLASS(CFqCoRichToolTip, IFqRichToolTip);
