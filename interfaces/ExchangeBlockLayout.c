/* The exchange block seen from C, as foreign callers and C test programs see it: the
 * same offsets as the C++ view. */
#include "interfaces/ExchangeBlock.h"

_Static_assert(offsetof(ExchangeBlock, m_nValue) == 2, "m_nValue");
_Static_assert(offsetof(ExchangeBlock, m_dValue) == 6, "m_dValue");
_Static_assert(offsetof(ExchangeBlock, m_szText) == 14, "m_szText");
_Static_assert(offsetof(ExchangeBlock, m_szName) == 221, "m_szName");
_Static_assert(offsetof(ExchangeBlock, m_szKey) == 232, "m_szKey");
_Static_assert(offsetof(ExchangeBlock, m_pszLongText) == 236, "m_pszLongText");
_Static_assert(offsetof(ExchangeBlock, m_bActive) == 236 + sizeof(void*), "m_bActive");
_Static_assert(sizeof(ExchangeBlock) == 240 + sizeof(void*), "ExchangeBlock: 244 bytes on 32-bit");

