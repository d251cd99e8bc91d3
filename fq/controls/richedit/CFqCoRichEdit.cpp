/*
 * Ties the rich edit coclass to its IFqRichEdit interface.
 */
#include "CFqCoRichEdit.h"

FQ_COM_CLASS(CFqCoRichEdit, IFqRichEdit);
