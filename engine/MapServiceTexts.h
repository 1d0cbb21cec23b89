#pragma once
// The map service's texts the manager keeps for every page: the credential the
// language gave (UTF-8; empty until then) and the extra parameters of the service's
// script address. The credential is a key the browser shows to the map service: a
// browser key, never a server secret. Requests on several threads read them: each
// read is a copy taken under the lock.
#include <mutex>
#include <string>

namespace qz {

class CMapServiceTexts {
 public:
  void SetCredential(std::string utf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sCredential = std::move(utf8);
  }
  std::string GetCredential() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sCredential;
  }
  void SetExtraParameters(std::string utf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sExtraParameters = std::move(utf8);
  }
  std::string GetExtraParameters() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sExtraParameters;
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_sCredential;
  std::string m_sExtraParameters;
};

}  // namespace qz
