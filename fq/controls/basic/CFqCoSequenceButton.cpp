/*
 * Applies FQ_COM_CLASS to CFqCoSequenceButton and its primary interface IFqSequenceButton.
 */
#include "CFqCoSequenceButton.h"

FQ_COM_CLASS(CFqCoSequenceButton, IFqSequenceButton);
