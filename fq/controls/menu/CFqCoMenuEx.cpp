/*
 * Sets up CFqCoMenuEx through FQ_COM_CLASS, with IFqMenuEx as its interface.
 */
#include "CFqCoMenuEx.h"

FQ_COM_CLASS(CFqCoMenuEx, IFqMenuEx);
