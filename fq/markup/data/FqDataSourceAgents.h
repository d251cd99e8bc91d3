// Providers made by the data-source agents (the platform's extension service of IFqDataSourceAgent's
// GUID), shared by the data-source manager and the data-source element.
#pragma once

#include "atl/ComPtr.h"
#include "FqData.h"
#include "mirrane/JvExtensionFramework.h"

// Asks the agents the match admits (every one for null), in order, until one makes a provider of the
// type. Agents are outside code: one that fails, or claims success with nothing, is passed over with a
// log line; what a failing agent wrote is not touched. E_FAIL when none made one.
HRESULT FqCreateProviderFromAgents(LPCWSTR type, IJvData *param, IJvExtensionAgentMatch *match,
                                   atl::CComPtr<IUnknown> &provider);
