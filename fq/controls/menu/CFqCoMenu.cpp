/*
 * Sets up CFqCoMenu through FQ_COM_CLASS, with IFqMenu as its interface.
 */
#include "CFqCoMenu.h"

FQ_COM_CLASS(CFqCoMenu, IFqMenu);
