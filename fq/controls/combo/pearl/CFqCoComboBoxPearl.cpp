/*
 * Applies the class macro that pairs CFqCoComboBoxPearl with its interface, IFqComboBoxPearl.
 */
#include "CFqCoComboBoxPearl.h"

FQ_COM_CLASS(CFqCoComboBoxPearl, IFqComboBoxPearl);
