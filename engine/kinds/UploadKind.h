#pragma once
// The upload field as the engine meets it: CUploadControl with the current request's
// answers (its upload folder, the take-in-charge of its temporary files, the posted
// "Filedata" field, the enumeration of the upload request's files and the registration
// of the control's facade). Elements of the registry's row 73 are of this class
// (CreateUpload).
#include <cstdint>
#include <string>
#include <vector>

#include "controls/basic/upload/UploadControl.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CUploadKind final : public CUploadControl, public ITrackedKind {
 public:
  explicit CUploadKind(CElement* owner) : CUploadControl(owner) {}
  // The files go back to the request (deleted outside AJAX requests).
  ~CUploadKind() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }

  bool GetUploadFolder(std::u16string& out) override;
  bool TakeFileInCharge(const std::u16string& path, CXError* error) override;
  void LetFileGo(const std::u16string& path) override;
  bool IsAjaxRequestNow() override;
  bool ReadPostedFile(std::u16string& clientName, std::u16string& path) override;
  bool ListRequestFiles(std::vector<std::u16string>& out, CXError* error) override;
  bool RegisterWithRequest(CXError* error) override;
};

}  // namespace qz
