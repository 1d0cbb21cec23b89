/* The C surface of qz240page (libqz240page.so): every entry point the module exports,
 * declared once from one table. The definitions, the tests and the demonstration all
 * use these declarations, so a signature that drifts is a compile error. Compiles as C
 * and as C++.
 *
 * Each row: answer type, plain export name, parameter list. For each row the header
 * declares the function and a pointer type PFN_<name> for callers that load the module
 * by file name. */
#ifndef QZ_ENGINE_PAGE_EXPORTS_H
#define QZ_ENGINE_PAGE_EXPORTS_H

#include <stdint.h>

#define QZ_PAGE_EXPORT_TABLE(X)                                                           \
  /* The module protocol the host drives (attach, detach, runtime types...). */           \
  X(int, Execution, (unsigned int command, void* block))                                  \
  /* The descriptor query: a descriptor value for a code. */                              \
  X(intptr_t, InfoComposante, (unsigned int code, int index))                             \
  /* 60: a new component object; 19: a new control proxy; anything else: null. */         \
  X(void*, pQueryProxy, (int id))                                                         \
  X(void, DeclareProxy, (void** proxy1, uint16_t* word1, void** proxy2, uint16_t* word2)) \
  X(int, CheckVersion, (void))                                                            \
  X(int, bExternalInitLibrary, (void* module))                                            \
  X(void, ExternalTermLibrary, (void))                                                    \
  /* Commands of the component; 3: a message text into the caller's block. */             \
  X(int, CommandeComposante, (int command, intptr_t argument))

#ifdef __cplusplus
extern "C" {
#endif

#define QZ_PAGE_DECLARE_EXPORT(type, name, parameters)         \
  __attribute__((visibility("default"))) type name parameters; \
  typedef type(*PFN_##name) parameters;
QZ_PAGE_EXPORT_TABLE(QZ_PAGE_DECLARE_EXPORT)
#undef QZ_PAGE_DECLARE_EXPORT

#ifdef __cplusplus
}
#endif

/* The plain names of the exports, in table order, as a list of string literals. */
#define QZ_PAGE_EXPORT_NAME(type, name, parameters) #name,

#endif /* QZ_ENGINE_PAGE_EXPORTS_H */
