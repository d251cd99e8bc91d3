/*
 * Ties CFqCoPwdSafeEdit to its primary interface, IFqPwdSafeEdit, through FQ_COM_CLASS.
 */
#include "CFqCoPwdSafeEdit.h"

FQ_COM_CLASS(CFqCoPwdSafeEdit, IFqPwdSafeEdit);
