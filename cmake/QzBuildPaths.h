#pragma once
// Folders of the build tree that made a test program or benchmark. They are compiled
// into one small generated source per build tree (cmake/QzBuildPaths.cpp.in), so no
// other object holds a path and a compiler cache can share objects between checkouts.
// Every test program and the benchmark program include this header first.
#ifdef __cplusplus
extern "C" {
#endif
const char* QzBuildLibDir(void);
const char* QzBuildSourceDir(void);
const char* QzBuildBinaryDir(void);
#ifdef __cplusplus
}
#endif
#define QZ_LIB_DIR (QzBuildLibDir())
#define QZ_SOURCE_DIR (QzBuildSourceDir())
#define QZ_BINARY_DIR (QzBuildBinaryDir())
