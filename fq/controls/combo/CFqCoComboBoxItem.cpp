/*
 * Instantiates the class support that FQ_COM_CLASS provides for the item.
 */
#include "CFqCoComboBoxItem.h"

FQ_COM_CLASS(CFqCoComboBoxItem, IFqComboBoxItem);
