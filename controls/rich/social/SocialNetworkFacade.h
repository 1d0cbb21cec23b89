/*
 * Declares the virtual calls through which a social-network control is configured and the network
 * capability table is queried. The virtual functions are declared in the order of their numbered
 * positions, so a new one belongs at the end and the existing ones must not be regrouped, even
 * where option and capability calls alternate. Settings go to the control that the facade refers
 * to, while capability calls take the kind as an argument.
 */
#pragma once
// The social-network link's facade: the control facade's operations, then the link's
// settings and the network capability table (positions in comments, going on from
// 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

// A forward declaration is enough here, since the header only uses a reference; the implementation
// includes the full class.
class CSocialNetworkControl;

class CSocialNetworkFacade final : public CControlFacade {
 public:
  explicit CSocialNetworkFacade(CSocialNetworkControl& social);

  virtual void SetKind(int32_t kind) noexcept;                                  // 117
  virtual int32_t GetKind() noexcept;                                           // 118
  virtual void SetMode(int32_t mode) noexcept;                                  // 119
  virtual int32_t GetMode() noexcept;                                           // 120
  virtual int32_t HasCapability(int32_t kind, int32_t column) noexcept;         // 121
  virtual void SetSource(int32_t source) noexcept;                              // 122
  virtual int32_t GetSource() noexcept;                                         // 123
  virtual int32_t HasCapabilityBit(int32_t kind, int32_t column, int32_t bit) noexcept;  // 124
  virtual void SetOption0(int32_t on) noexcept;                                 // 125
  virtual int32_t GetOption0() noexcept;                                        // 126
  virtual int32_t GetCapability6(int32_t kind) noexcept;                        // 127
  virtual void SetOption1(int32_t on) noexcept;                                 // 128
  virtual int32_t GetOption1() noexcept;                                        // 129
  virtual int32_t GetCapability7(int32_t kind) noexcept;                        // 130
  virtual void SetPlaceholderForms(int32_t on) noexcept;                                 // 131
  virtual int32_t GetPlaceholderForms() noexcept;                                        // 132
  virtual int32_t GetCapability8(int32_t kind) noexcept;                        // 133

 private:
  // Not virtual, so it takes no position among the numbered calls.
  void SetOption(int32_t bit, int32_t on) noexcept;
  // Held without ownership: the facade must not be used once the control is destroyed.
  CSocialNetworkControl& m_social;
};

}  // namespace qz
