/*
 * Ties the COM class CFqCoRichStatic to its interface IFqRichStatic.
 */
#include "CFqCoRichStatic.h"

FQ_COM_CLASS(CFqCoRichStatic, IFqRichStatic);
