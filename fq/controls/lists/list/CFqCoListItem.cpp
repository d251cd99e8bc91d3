/*
 * Applies FQ_COM_CLASS to CFqCoListItem, with IFqListItem as its interface.
 */
#include "CFqCoListItem.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoListItem, IFqListItem);
