/*
 * Applies FQ_COM_CLASS to pair class CFqCoStoryboard with its interface IFqStoryboard.
 */
#include "CFqCoStoryboard.h"

FQ_COM_CLASS(CFqCoStoryboard, IFqStoryboard);
