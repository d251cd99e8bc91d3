/*
 * Ties the COM class CFqCoRichStaticEx to its interface IFqRichStaticEx.
 */
#include "CFqCoRichStaticEx.h"

FQ_COM_CLASS(CFqCoRichStaticEx, IFqRichStaticEx);
