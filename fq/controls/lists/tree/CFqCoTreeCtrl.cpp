/*
 * Hands the tree's COM class and its main interface to FQ_COM_CLASS.
 */
#include "CFqCoTreeCtrl.h"

FQ_COM_CLASS(CFqCoTreeCtrl, IFqTreeCtrl);
