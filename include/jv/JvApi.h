// Export macro of the platform library (Mirrane.dll, Lorrel.dll and their shared base).
//
// The shared base is a static library compiled with JV_API_EXPORT; the DLLs link it whole and
// re-export it, so code that links the static library directly sees dllexport and everything that
// links one of the DLLs (which link the base PRIVATE) sees dllimport.
//
// Rules for everything marked JV_API: no STL types in layouts or inline code, and no inline code that
// allocates or frees memory; the library's own functions allocate and free.
#pragma once

#if defined(JV_API_EXPORT)
#define JV_API __declspec(dllexport)
#else
#define JV_API __declspec(dllimport)
#endif

#ifndef JV_CALL
#define JV_CALL __stdcall
#endif
