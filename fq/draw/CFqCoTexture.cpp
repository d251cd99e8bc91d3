/*
 * Binds the CFqCoTexture class to its IFqTexture interface through FQ_COM_CLASS.
 */
#include "CFqCoTexture.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoTexture, IFqTexture);
