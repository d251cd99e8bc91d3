/*
 * Applies FQ_COM_CLASS to CFqCoHotKey and its primary interface IFqHotKey.
 */
#include "CFqCoHotKey.h"

FQ_COM_CLASS(CFqCoHotKey, IFqHotKey);
