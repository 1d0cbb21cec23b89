/* The module's C surface seen from C: the one declaration of the exports compiles as
 * C, and a C program linked against libqz240page.so calls the entries that need no
 * host. Exit code 0 when every check holds. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "engine/PageExports.h"

static int failures = 0;

#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

/* Each declaration and its pointer type agree. */
#define QZ_CHECK_POINTER_TYPE(type, name, parameters) PFN_##name check_##name = name;
QZ_PAGE_EXPORT_TABLE(QZ_CHECK_POINTER_TYPE)
#undef QZ_CHECK_POINTER_TYPE

static const char* const kNames[] = {QZ_PAGE_EXPORT_TABLE(QZ_PAGE_EXPORT_NAME)};

int main(void) {
  CHECK(sizeof kNames / sizeof kNames[0] == 8);
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) CHECK(kNames[i][0] != '\0');
  CHECK(check_CheckVersion() == 24);
  CHECK(check_pQueryProxy(0) == NULL);
  void* proxy1 = &failures;
  void* proxy2 = &failures;
  uint16_t word1 = 7;
  uint16_t word2 = 7;
  DeclareProxy(&proxy1, &word1, &proxy2, &word2);
  CHECK(proxy1 == NULL && proxy2 == NULL && word1 == 0 && word2 == 0);
  CHECK(Execution(0xFFFFu, NULL) == 0); /* an unknown command */
  return failures == 0 ? 0 : 1;
}
