// Force-included into every C++ translation unit (size_and_reproducibility.cmake).
//
// The standard library declares its string instantiations extern, so each
// use links its prebuilt object, and a PE link keeps such an object whole:
// its .eh_frame refers to every function in it, and --gc-sections cannot
// drop any of them. Instantiated here instead, only the members the
// program calls are compiled, and link-time optimisation sees them.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
