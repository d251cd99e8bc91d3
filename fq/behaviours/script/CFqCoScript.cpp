/*
 * Passes CFqCoScript and its interface IFqScript to the FQ_COM_CLASS macro.
 */
#include "CFqCoScript.h"

FQ_COM_CLASS(CFqCoScript, IFqScript);
