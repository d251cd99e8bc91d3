/*
 * Sets up CFqCoMenuItem through FQ_COM_CLASS, with IFqMenuItem as its interface.
 */
#include "CFqCoMenuItem.h"

FQ_COM_CLASS(CFqCoMenuItem, IFqMenuItem);
