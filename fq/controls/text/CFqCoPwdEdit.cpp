/*
 * Ties CFqCoPwdEdit to its primary interface, IFqPwdEdit, through FQ_COM_CLASS.
 */
#include "CFqCoPwdEdit.h"

FQ_COM_CLASS(CFqCoPwdEdit, IFqPwdEdit);
