/*
 * Instantiates the class support that FQ_COM_CLASS provides for the list.
 */
#include "CFqCoComboBoxList.h"

FQ_COM_CLASS(CFqCoComboBoxList, IFqComboBoxList);
