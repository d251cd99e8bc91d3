/*
 * Applies FQ_COM_CLASS to CFqCoListColumn, with IFqListColumn as its interface.
 */
#include "CFqCoListColumn.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoListColumn, IFqListColumn);
