/*
 * Ties CFqCoComboBoxList2 to its main interface IFqComboBoxList2.
 */
#include "CFqCoComboBoxList2.h"

FQ_COM_CLASS(CFqCoComboBoxList2, IFqComboBoxList2);
