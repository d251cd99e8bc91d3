/*
 * Applies FQ_COM_CLASS to CFqCoImageStatic and its primary interface IFqImageStatic.
 */
#include "CFqCoImageStatic.h"

FQ_COM_CLASS(CFqCoImageStatic, IFqImageStatic);
