/*
 * Applies FQ_COM_CLASS to pair CFqCoClientArea with its IFqClientArea interface.
 */
#include "CFqCoClientArea.h"

FQ_COM_CLASS(CFqCoClientArea, IFqClientArea);
