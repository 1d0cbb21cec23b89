#ifndef QZ_INTERFACES_EXCHANGEBLOCK_H
#define QZ_INTERFACES_EXCHANGEBLOCK_H
/* The exchange block: the record a language bridge owns and qz240le fills after each
 * command. It is shared in memory between the two modules, so it is a C struct with
 * the 32-bit field order and widths; the long-text pointer is pointer-sized, so on
 * x86-64 the record grows by four bytes. Byte-packed. Texts are ANSI (code page 1252)
 * and NUL-terminated.
 *
 * This header is plain C as well as C++, so that C test programs and foreign callers
 * read the same record. */
#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
namespace qz::bridge {
#else
#include <stddef.h>
#include <stdint.h>
#endif

#define QZ_EXCHANGE_TEXT_SIZE 207 /* 206 characters and a NUL */
#define QZ_EXCHANGE_NAME_SIZE 11  /* 10 characters and a NUL */
#define QZ_EXCHANGE_KEY_SIZE 4    /* 3 characters and a NUL */

#pragma pack(push, 1)
typedef struct ExchangeBlock {
  uint16_t m_wFormat;                      /* 0: 2, set by the bridge; nothing reads it */
  int32_t m_nValue;                        /* 2: integer result (the bridge: before "_ATL,") */
  double m_dValue;                         /* 6: real result */
  char m_szText[QZ_EXCHANGE_TEXT_SIZE];    /* 14: text form of the result */
  char m_szName[QZ_EXCHANGE_NAME_SIZE];    /* 221: first 10 characters of a text result */
  char m_szKey[QZ_EXCHANGE_KEY_SIZE];      /* 232: event key, "*E*", "*N*", "*M*" or empty */
  const char* m_pszLongText;               /* 236: full text of the last text result, or the
                                              text "_ATL," assigns */
  int32_t m_bActive;                       /* 240 (x86-64: 244): 1 while qz240le runs */
} ExchangeBlock;
#pragma pack(pop)

#define QZ_EXCHANGE_FORMAT 2

#ifdef __cplusplus
static_assert(offsetof(ExchangeBlock, m_nValue) == 2);
static_assert(offsetof(ExchangeBlock, m_dValue) == 6);
static_assert(offsetof(ExchangeBlock, m_szText) == 14);
static_assert(offsetof(ExchangeBlock, m_szName) == 221);
static_assert(offsetof(ExchangeBlock, m_szKey) == 232);
static_assert(offsetof(ExchangeBlock, m_pszLongText) == 236);
#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(offsetof(ExchangeBlock, m_bActive) == 240);
static_assert(sizeof(ExchangeBlock) == 244);
#else
static_assert(sizeof(ExchangeBlock) == 244 + (sizeof(void*) - 4));
#endif
}  // namespace qz::bridge
#endif

#endif /* QZ_INTERFACES_EXCHANGEBLOCK_H */
