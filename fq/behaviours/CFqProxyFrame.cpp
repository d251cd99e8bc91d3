/*
 * Applies FQ_SCRIPT_PROXY to CFqProxyFrame, whose behaviour comes from CFqProxyFrameT.
 */
#include "CFqProxyFrame.h"

FQ_SCRIPT_PROXY(CFqProxyFrame, IFqProxyFrame);
