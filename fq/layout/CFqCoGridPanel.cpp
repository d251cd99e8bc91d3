/*
 * Applies the class macro that pairs CFqCoGridPanel with IFqGridPanel.
 */
#include "CFqCoGridPanel.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoGridPanel, IFqGridPanel);
