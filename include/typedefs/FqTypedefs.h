// FqTypedefs.dll: the type-definition service (IFqTypedefMgr, IFqTypedefLoader) that turns markup
// text into typed data trees by typedef documents. Fq does not serve it itself; a host makes it
// reachable:
//     CComPtr<IUnknown> typedefs;
//     FqCreateTypedefMgr(&typedefs);
//     Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs);
// and the platform configuration's "typedefs" section names the documents it reads.
#pragma once

#include <windows.h>

#include "typedefs/FqTypedefInterfaces.h"

// A new, empty service (no types yet) with one reference. S_OK; E_POINTER for a null out.
extern "C" HRESULT FqCreateTypedefMgr(IUnknown **out);
