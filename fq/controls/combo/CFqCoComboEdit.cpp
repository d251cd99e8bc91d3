/*
 * Instantiates the class support that FQ_COM_CLASS provides for the combo edit.
 */
#include "CFqCoComboEdit.h"

FQ_COM_CLASS(CFqCoComboEdit, IFqComboEdit);
