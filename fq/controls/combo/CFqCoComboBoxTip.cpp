/*
 * Instantiates the class support that FQ_COM_CLASS provides for the tip.
 */
#include "CFqCoComboBoxTip.h"

FQ_COM_CLASS(CFqCoComboBoxTip, IFqComboBoxTip);
