/* A foreign C program driving qz240le's LE_ functions through the shared library and
 * the stand-in virtual machine's database context: describe a file, initialise, attach,
 * add a record, read it with LE_Hlit into a compact C structure (alignment gaps zeroed)
 * and round-trip the length-prefixed layout. Exit code 0 when every check holds. */
#define _DEFAULT_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "extlang/LeExports.h"

static int failures = 0;

#define CHECK(condition)                                                   \
  do {                                                                     \
    if (!(condition)) {                                                    \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                          \
    }                                                                      \
  } while (0)

struct Client {
  char code[10];
  int32_t age;
  int64_t balance;
};

int main(void) {
  char path[] = "/tmp/qz240le_ctest_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 2;
  FILE* analysis = fdopen(fd, "w");
  if (!analysis) return 2;
  fputs("FILE\tCLIENT\nITEM\tCODE\tT\t10\t1\tKEY\nITEM\tAGE\tI\t4\nITEM\tBALANCE\tI\t8\n", analysis);
  fclose(analysis);

  static const uint32_t sizes[3] = {10, 4, 8};
  static const uint32_t tooLarge[2] = {40000, 30000};
  struct Client record;
  memset(&record, 0, sizeof(record));

  void* ctx = LE_CreateContexteJT(0);
  CHECK(ctx != NULL);
  if (!ctx) return 1;

  /* Refused descriptions: a record of 65,536 bytes, items larger than the record. */
  CHECK(LE_HDecritEnregistrement(ctx, "HUGE", 65536, tooLarge, 1, "1", NULL) == 0);
  CHECK(LE_HDecritEnregistrement(ctx, "OVER", 65000, tooLarge, 2, "11", NULL) == 0);
  CHECK(LE_Hsetbuffer(ctx, "HUGE", &record) == NULL);

  CHECK(LE_HDecritEnregistrement(ctx, "CLIENT", 22, sizes, 3, "148", &record) == 1);
  CHECK(LE_bHinitCTX(ctx) == 1);
  void* database = pGetJTContext();
  CHECK(database != NULL);
  CHECK(LE_Hinitpartage(ctx, database) == 1);
  CHECK(LE_Houvreanalyse(ctx, path, "", 0, 0, 0) == 1);

  strcpy(record.code, "ZOE");
  record.age = 33;
  record.balance = 123456789012LL;
  LE_Hajoute(ctx, "CLIENT", &record);
  CHECK(LE_Hnbenr(ctx) == 1);

  /* Compact read: the two gap bytes after the 10-byte text come back zero. */
  unsigned char raw[sizeof(struct Client)];
  memset(raw, 0xAA, sizeof(raw));
  LE_Hlit(ctx, "CLIENT", 1, raw);
  CHECK(strcmp((const char*)raw, "ZOE") == 0);
  CHECK(raw[10] == 0 && raw[11] == 0);
  int32_t age;
  int64_t balance;
  memcpy(&age, raw + 12, 4);
  memcpy(&balance, raw + 16, 8);
  CHECK(age == 33);
  CHECK(balance == 123456789012LL);

  /* Length-prefixed layout: registered once, then record functions with no buffer. */
  unsigned char prefixed[22];
  memset(prefixed, 0, sizeof(prefixed));
  CHECK(LE_Hsetbuffer(ctx, "client", prefixed) != NULL);
  LE_Hlit(ctx, "CLIENT", 1, NULL);
  CHECK(prefixed[0] == 3);
  CHECK(memcmp(prefixed + 1, "ZOE", 3) == 0);
  memcpy(&age, prefixed + 10, 4);
  CHECK(age == 33);
  prefixed[0] = 4;
  memcpy(prefixed + 1, "YVES", 4);
  LE_Hmodifie(ctx, "CLIENT", NULL);

  struct Client back;
  memset(&back, 0, sizeof(back));
  LE_Hlit(ctx, "CLIENT", 1, &back);
  CHECK(strcmp(back.code, "YVES") == 0);
  CHECK(back.age == 33);
  CHECK(back.balance == 123456789012LL);

  CHECK(LE_HftermineCTX(ctx) != 0);
  CHECK(LE_HftermineCTX(ctx) == 0);
  LE_Hlit(ctx, "CLIENT", 1, &back); /* a destroyed adapter: no effect, no crash */
  CHECK(strcmp(LE_Hlisteanalyse(ctx, "", ""), "") == 0);
  CHECK(LE_bHinitCTX(ctx) == 0); /* frees the context */

  unlink(path);
  if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
