/*
 * Instantiates the class support that FQ_COM_CLASS provides for the combo box.
 */
#include "CFqCoComboBox.h"

FQ_COM_CLASS(CFqCoComboBox, IFqComboBox);
