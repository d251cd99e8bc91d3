/*
 * Sets up CFqCoMenuItemEx through FQ_COM_CLASS, with IFqMenuItemEx as its interface.
 */
#include "CFqCoMenuItemEx.h"

FQ_COM_CLASS(CFqCoMenuItemEx, IFqMenuItemEx);
