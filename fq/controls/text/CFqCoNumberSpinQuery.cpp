/*
 * Ties CFqCoNumberSpinQuery to its primary interface, IFqNumberSpinQuery, through FQ_COM_CLASS.
 */
#include "CFqCoNumberSpinQuery.h"

FQ_COM_CLASS(CFqCoNumberSpinQuery, IFqNumberSpinQuery);
