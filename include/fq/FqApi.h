// Export macro of Fq.dll. The module's own sources are built with FQ_API_EXPORT; everything that links
// the import library sees dllimport. Exported functions use the default (cdecl) convention, so their
// names need no decoration fix-ups; the COM entry points are exported through the .def file.
//
// Like every module here, Fq.dll links its C++ runtime statically: no STL type crosses an export, and
// memory is freed by the module that allocated it.
#pragma once

#if defined(FQ_API_EXPORT)
#define FQ_API __declspec(dllexport)
#else
#define FQ_API __declspec(dllimport)
#endif
