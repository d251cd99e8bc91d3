/*
 * Applies the class macro that pairs CFqCoComboBoxPearlList with its interface,
 * IFqComboBoxPearlList.
 */
#include "CFqCoComboBoxPearlList.h"

FQ_COM_CLASS(CFqCoComboBoxPearlList, IFqComboBoxPearlList);
