/* The C surface of qz240le (libqz240le.so): the module protocol, the command
 * interpreter the bridges drive, the virtual machine's return-value getters and (from
 * extlang/LeFunctions.h, generated from the LE_ export table) the LE_ database
 * functions. Declared once: the definitions, the bridges, the tests and the C test
 * program use these declarations. Compiles as C and as C++.
 *
 * Each row: answer type, plain export name, parameter list. For each row the header
 * declares the function and a pointer type PFN_<name> for callers that load the module
 * by file name. */
#ifndef QZ_EXTLANG_LE_EXPORTS_H
#define QZ_EXTLANG_LE_EXPORTS_H

#include <stdint.h>

#include "extlang/LeFunctions.h"
#include "interfaces/ExchangeBlock.h"

#ifdef __cplusplus
#define QZ_LE_EXCHANGE_BLOCK qz::bridge::ExchangeBlock
#else
#define QZ_LE_EXCHANGE_BLOCK ExchangeBlock
#endif

#define QZ_LE_EXPORT_TABLE(X)                                                           \
  /* The module protocol the host drives (attach, detach, runtime types...). */         \
  X(int, Execution, (unsigned int command, void* block))                                \
  /* The virtual machine's database context (loads the virtual machine); or null. */    \
  X(void*, pGetJTContext, (void))                                                       \
  /* The command interpreter: start, one text command, stop. InitModule's argument is   \
   * ignored; it is pointer-sized so that the bridges may hand the block over. */       \
  X(int32_t, InitModule, (void* ignored))                                               \
  X(int32_t, QZExecuteCommande, (QZ_LE_EXCHANGE_BLOCK * exchange, const char* command)) \
  X(void, TermModule, (QZ_LE_EXCHANGE_BLOCK * exchange))                                \
  /* The value of the virtual machine's last statement or call. */                      \
  X(uint16_t, wGetTypeValeurRetour, (void))                                             \
  X(int32_t, nGetValeurRetour, (void))                                                  \
  X(int32_t, bGetValeurRetour, (void))                                                  \
  X(int64_t, i64GetValeurRetour, (void))                                                \
  X(double, dGetValeurRetour, (void))                                                   \
  X(const char*, pszGetValeurRetour, (void))

#ifdef __cplusplus
extern "C" {
#endif

#define QZ_LE_DECLARE_EXPORT(type, name, parameters)           \
  __attribute__((visibility("default"))) type name parameters; \
  typedef type(*PFN_##name) parameters;
QZ_LE_EXPORT_TABLE(QZ_LE_DECLARE_EXPORT)
#undef QZ_LE_DECLARE_EXPORT

#ifdef __cplusplus
}
#endif

/* The plain names of the exports of the table above, as a list of string literals. */
#define QZ_LE_EXPORT_NAME(type, name, parameters) #name,

#endif /* QZ_EXTLANG_LE_EXPORTS_H */
