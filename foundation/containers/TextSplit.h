#pragma once
// Splitting texts at a separator, and splitting paths into their parts.
#include <cstdint>
#include <memory>

#include "foundation/containers/DynArray.h"

namespace qz {

class CRefString;

// Receives the pieces of a split wide text; answers 0 to stop.
class IPieceCallback {
 public:
  virtual int OnPiece(int32_t index, const char16_t* piece, int32_t length) = 0;

 protected:
  ~IPieceCallback() = default;
};

// The same for narrow texts.
class INarrowPieceCallback {
 public:
  virtual int OnPiece(int32_t index, const char* piece, int32_t length) = 0;

 protected:
  ~INarrowPieceCallback() = default;
};

// Calls back for every piece of the text cut at each separator, the piece after
// the last separator included (an empty text gives one empty piece; an empty
// separator gives the whole text). Answers 0 when the callback stopped it,
// else 1 (also for a null text).
int SplitText(const char16_t* text, const char16_t* separator, IPieceCallback& callback);
int ForEachOccurrence(const char* text, const char* separator, INarrowPieceCallback& callback);

// Stops (answers 0) at the piece that equals the stored name of the stored
// length.
class CMatchesNamePiece final : public INarrowPieceCallback {
 public:
  CMatchesNamePiece(const char* name, int32_t length) : m_name(name), m_length(length) {}
  int OnPiece(int32_t index, const char* piece, int32_t length) override;

 private:
  const char* m_name;
  int32_t m_length;
};

// Reads a positive integer from each piece (leading blanks and a sign allowed,
// as wtoi does); values above 0 go to the single result when one is given,
// else into a sorted array of int32 (growth step 1) made on first use.
class CIntListCollector final : public IPieceCallback {
 public:
  explicit CIntListCollector(int32_t* single = nullptr) : m_single(single) {}
  int OnPiece(int32_t index, const char16_t* piece, int32_t length) override;
  // The sorted values (null until a value was added).
  CDynArray* Values() { return m_values.get(); }

 private:
  int32_t* m_single;
  std::unique_ptr<CDynArray> m_values;
};

// Path parts (each output optional). A path of more than 260 characters gives
// empty parts. Drive: "X:" when the second character is ":", or for a path
// starting with two backslashes (or slashes) the prefix up to the separator
// after the share name (the whole path when there is none); directory: the
// rest up to and including the last backslash or slash; name: up to the last
// "."; extension: the rest, dot included.
void SplitPathParts(const char16_t* path, CRefString* drive, CRefString* directory, CRefString* name,
                    CRefString* extension);
// The same with drive and directory together as the folder.
void SplitPath(const char16_t* path, CRefString* folder, CRefString* name, CRefString* extension);

}  // namespace qz
