/*
 * Applies FQ_COM_CLASS to the post-message helper's COM class, paired with IFqPostMessage.
 */
#include "CFqCoPostMessage.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoPostMessage, IFqPostMessage);
