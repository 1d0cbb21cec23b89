#pragma once
// Reads the sources of the modules and finds every host entry that is not guarded.
//
// A host entry is a virtual operation of a host-visible class or an export
// (QZ_EXPORT). A class is host-visible when it carries the mark QZ_HOST_CALLED
// (foundation/errors/EntryGuard.h) or derives from one that does, a base's template
// arguments counted among its bases (a level template derives from what it is given);
// its name does not matter. An operation is guarded when it is declared
// noexcept and its body is one call of the guard family (a function named Guarded...)
// plus nothing that can throw: what lies outside the guard calls no function, makes
// nothing with new and throws nothing. Exports keep the declaration the C headers
// give them, so only their bodies are checked.
//
// It reads text, not the compiler's tree: comments, literals and preprocessor lines are
// blanked first, so a body written through a macro is not seen (the LE_ functions,
// whose forms all go through the guard).
#include <map>
#include <string>
#include <vector>

namespace qz::test {

struct CEntryFault {
  std::string file;    // relative to the scanned root
  std::string entry;   // Class::Operation, or the export's name
  std::string reason;  // "not noexcept" or "unguarded body"
};

// A virtual operation of a host-visible class, as declared in its class.
struct CHostEntry {
  std::string file;                    // relative to the scanned root
  std::string cls;                     // the class declaring it
  std::string name;                    // the operation
  std::vector<std::string> ancestors;  // every class the declaring class derives from, near and far
};

// The virtual operations of the host-visible classes under `root`/<folder> for each
// folder (.h and .cpp); folders named tests are left out unless `withTests`.
std::vector<CHostEntry> FindHostEntries(const std::string& root, const std::vector<std::string>& folders,
                                        bool withTests);

// The virtual operations of the host-visible classes of the given files (paths relative
// to `root`), read together.
std::vector<CHostEntry> FindHostEntriesIn(const std::string& root, const std::vector<std::string>& files);

// The source files under `root`/<folder> for each folder (.h and .cpp), relative to
// `root`; folders named tests are left out unless `withTests`.
std::vector<std::string> SourcesUnder(const std::string& root, const std::vector<std::string>& folders,
                                      bool withTests);

// The virtual operations of the host-visible classes of sources given as texts, by file name.
std::vector<CHostEntry> FindHostEntriesInTexts(const std::map<std::string, std::string>& sources);

// The faults of the files under `root`/<folder> for each folder (.h and .cpp);
// folders named tests are left out unless `withTests`.
std::vector<CEntryFault> FindUnguardedEntries(const std::string& root, const std::vector<std::string>& folders,
                                              bool withTests);

// The faults of the given files alone (paths relative to `root`).
std::vector<CEntryFault> FindUnguardedEntriesIn(const std::string& root, const std::vector<std::string>& files);

// The faults of sources given as texts, by file name.
std::vector<CEntryFault> FindUnguardedEntriesInTexts(const std::map<std::string, std::string>& sources);

}  // namespace qz::test
