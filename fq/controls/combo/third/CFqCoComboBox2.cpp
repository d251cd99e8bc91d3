/*
 * Ties CFqCoComboBox2 to its main interface IFqComboBox2.
 */
#include "CFqCoComboBox2.h"

FQ_COM_CLASS(CFqCoComboBox2, IFqComboBox2);
