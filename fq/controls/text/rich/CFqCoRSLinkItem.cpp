/*
 * Applies FQ_COM_CLASS to CFqCoRSLinkItem and its interface IFqRSLinkItem.
 */
#include "CFqCoRSLinkItem.h"

FQ_COM_CLASS(CFqCoRSLinkItem, IFqRSLinkItem);
