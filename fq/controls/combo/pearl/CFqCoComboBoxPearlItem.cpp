/*
 * Applies the class macro that pairs CFqCoComboBoxPearlItem with its interface,
 * IFqComboBoxPearlItem.
 */
#include "CFqCoComboBoxPearlItem.h"

FQ_COM_CLASS(CFqCoComboBoxPearlItem, IFqComboBoxPearlItem);
