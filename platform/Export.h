#pragma once
// Marks a function exported by one of the project's shared libraries. Everything
// else is hidden (the libraries build with -fvisibility=hidden), so `nm -D` shows
// exactly the module's entry points, under their plain C names.
#define QZ_EXPORT extern "C" __attribute__((visibility("default")))
