/*
 * Applies FQ_COM_CLASS to CFqCoProgress and its primary interface IFqProgress.
 */
#include "CFqCoProgress.h"

FQ_COM_CLASS(CFqCoProgress, IFqProgress);
