// Export macro of Lorrel.dll's own classes and functions (HTTP and P2P download, packets, network
// settings). The data trees, strings, file system, log, bundles and NLS that Lorrel.dll also exports are
// declared in include/jv and include/mirrane with JV_API.
//
// Rules for everything marked LORREL_API: no STL types in layouts or inline code, and memory is
// allocated and freed inside the library.
#pragma once

#if defined(LORREL_BUILD)
#define LORREL_API __declspec(dllexport)
#else
#define LORREL_API __declspec(dllimport)
#endif
