/*
 * Applies the class macro that pairs CFqCoDockPanel with IFqDockPanel.
 */
#include "CFqCoDockPanel.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoDockPanel, IFqDockPanel);
