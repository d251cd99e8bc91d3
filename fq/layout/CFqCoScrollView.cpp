/*
 * Applies the class macro that pairs CFqCoScrollView with IFqScrollView.
 */
#include "CFqCoScrollView.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoScrollView, IFqScrollView);
