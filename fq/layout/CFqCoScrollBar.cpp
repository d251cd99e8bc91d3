/*
 * Applies the class macro that pairs CFqCoScrollBar with IFqScrollBar.
 */
#include "CFqCoScrollBar.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoScrollBar, IFqScrollBar);
