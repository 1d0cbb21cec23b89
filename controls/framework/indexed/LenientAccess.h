#pragma once
// The page engine's lenient mode of element access by index: while it is on for the
// current request, an index outside a list's rows designates no row instead of raising
// the row errors. The request's thread holds it (one request per thread); a scope turns
// it on and puts the previous mode back, whatever way the scope ends.
namespace qz {

bool IsLenientElementAccess();

class CLenientElementAccessScope {
 public:
  explicit CLenientElementAccessScope(bool on = true);
  ~CLenientElementAccessScope();
  CLenientElementAccessScope(const CLenientElementAccessScope&) = delete;
  CLenientElementAccessScope& operator=(const CLenientElementAccessScope&) = delete;

 private:
  bool m_bPrevious;
};

}  // namespace qz
