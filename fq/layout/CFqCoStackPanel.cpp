/*
 * Applies the class macro that pairs CFqCoStackPanel with IFqStackPanel.
 */
#include "CFqCoStackPanel.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoStackPanel, IFqStackPanel);
