// Base definitions of the MFC-like class layer that Solvane is written on.
//
// The layer is a static library of our own (platform/mfc), linked into one module, so its classes may
// use the C++ runtime freely. It follows the familiar MFC names and calling shapes that the update
// engine and wizard use; behaviour that the callers depend on is documented at each class.
#pragma once

#include <windows.h>
#include <stddef.h>

// A position in a list or map; opaque to callers.
struct __POSITION
{
};
typedef __POSITION* POSITION;

#ifndef BEFORE_START_POSITION
#define BEFORE_START_POSITION ((POSITION)-1L)
#endif

#ifndef AFXAPI
#define AFXAPI __stdcall
#endif

#ifndef PASCAL
#define PASCAL __stdcall
#endif

// Debug helpers. ASSERT logs through OutputDebugString in every build and never stops the program:
// a failed check in an update client must not take the update down with it.
void AFXAPI AfxAssertFailed(const char* file, int line, const char* expr);
#ifndef ASSERT
#define ASSERT(e) ((e) ? (void)0 : AfxAssertFailed(__FILE__, __LINE__, #e))
#endif
#ifndef VERIFY
#define VERIFY(e) ASSERT(e)
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif

// Whether [p, p + n) can be read (and written when bReadWrite). n == 0 is valid for any p, as in MFC;
// a null p with n > 0 is not. Uses VirtualQuery, so it never faults.
BOOL AFXAPI AfxIsValidAddress(const void* p, UINT_PTR n, BOOL bReadWrite = TRUE);
BOOL AFXAPI AfxIsValidString(LPCWSTR psz, int nLength = -1);
BOOL AFXAPI AfxIsValidString(LPCSTR psz, int nLength = -1);
