/*
 * Hands the item's COM class and its main interface to FQ_COM_CLASS.
 */
#include "CFqCoTreeItem.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoTreeItem, IFqTreeItem);
