/*
 * Sets up CFqCoMenuWindow through FQ_COM_CLASS, with IFqMenuWindow as its interface.
 */
#include "CFqCoMenuWindow.h"

FQ_COM_CLASS(CFqCoMenuWindow, IFqMenuWindow);
