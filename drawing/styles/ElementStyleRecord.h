#pragma once
// The base of every style record as the control base holds it: the element owns its
// record and saves and loads it inside its own saved block.
namespace qz {

class CSerialStream;

// The style record of a visual element.
class IElementStyleRecord {
 public:
  virtual ~IElementStyleRecord() = default;
  // The record's own saved form, inside the control's saved block.
  virtual void SaveState(CSerialStream& /*stream*/) {}
  virtual void LoadState(CSerialStream& /*stream*/) {}
};

}  // namespace qz
