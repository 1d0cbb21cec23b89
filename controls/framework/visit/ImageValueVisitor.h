#pragma once
// Image sources from values: a property that shows an image can be given any language
// value (a path or URL text, a "data:" URL, a CSS image value, binary content, a file
// reference, an image object, an element). DispatchValueToVisitor decides what the
// value is and calls the matching operation of a CImageValueVisitor, which each user
// implements to produce its own output (an HTML source, a CSS value, an image object).
//
// Every operation answers an int: 0 nothing produced, 2 not handled (go on) where a
// caller tests for it, 3 not supported, anything else as the visitor defines.
#include <cstdint>

#include "foundation/strings/RefBuffer.h"
#include "foundation/values/ValueHooks.h"
#include "drawing/painters/PaintService.h"

namespace qz {

class CElement;
class CValue;
class IHostCountedObject;

inline constexpr int32_t kVisitNothing = 0;
inline constexpr int32_t kVisitNotHandled = 2;
inline constexpr int32_t kVisitNotSupported = 3;

// Makes a fresh image object (the host painter service), handed to a visitor by its
// user. Without a maker no image object is made.
using CreatePaintImageFn = IPaintImage* (*)(IPaintImage* source, int32_t mode);

// The object of a type-108 value (and an element's facade) as an image source.
class IImageObjectSource {
 public:
  // Operation 41: the object's image object for the visitor (with a reference), or null.
  virtual IHostCountedObject* GetImageObject(class CImageValueVisitor& visitor) = 0;

 protected:
  ~IImageObjectSource() = default;
};

// The runtime's file-reference record (the object of a type-30 value), as the image
// walk reads it.
class IImageFileReference : public CCountedHostObject {
 public:
  virtual bool HasContentProvider() = 0;
  // Operation 458 of the content provider, with the reference's two texts and two
  // numbers: the content into `result`; false when the provider has none.
  virtual bool RequestProviderContent(CValue& result) = 0;
  // The load hook, when the reference has one.
  virtual void RunLoadHook() = 0;
  // Bit 0: the reference holds the content; 0x10: an attached object holds it.
  virtual uint32_t GetContentFlags() = 0;
  virtual const CRefBuffer& GetContent() = 0;
  virtual IHostCountedObject* GetContentObject() = 0;
  // The file name; null or empty when there is none.
  virtual const char16_t* GetFileName() = 0;
  virtual IPaintImage* GetPaintImage() = 0;

 protected:
  ~IImageFileReference() = default;
};

// A request to the project for an image name (a path found for it, or its bytes).
struct CImageContentRequest {
  const char16_t* pszText = nullptr;
  int32_t nOption = 0;          // the project's answer to its operation 89
  bool bWantContent = false;    // ask for the bytes as well
  int32_t nAnswerKind = 0;      // 20: a path was found
  char16_t szPath[261] = {};    // the path found
  CRefBuffer oContent;          // the bytes, when asked for
};

// The project of the element's page (resolves image names).
class IImageProject {
 public:
  // Operation 10: 0 on success.
  virtual int32_t Resolve(CImageContentRequest& request) = 0;
  // Operation 23: the load option of image objects.
  virtual int32_t GetImageLoadOption() = 0;
  // Operation 89: the option of content requests.
  virtual int32_t GetContentOption() = 0;
  // Reduction of a project path for the browser: true with the reduced text.
  virtual bool ReduceResourcePath(const char16_t* text, CRefBuffer& reducedUtf8Url) = 0;

 protected:
  ~IImageProject() = default;
};

class CImageValueVisitor {
 public:
  explicit CImageValueVisitor(CElement* element) : m_pElement(element) {}
  virtual ~CImageValueVisitor() = default;

  virtual int32_t VisitEmpty() = 0;                                        // 1
  // 2: a URL or "data:" URL in UTF-8; flag 1 when resolved through the project.
  virtual int32_t VisitUrl(const CRefBuffer& url, int32_t flag) = 0;
  virtual int32_t VisitCssValue(const char16_t* css) = 0;                 // 3
  virtual int32_t VisitResolvedPath(const char16_t* path) = 0;            // 4
  virtual int32_t VisitBinary(const CRefBuffer& content) = 0;             // 5
  virtual int32_t VisitBlock(const void* bytes, int32_t count, const char* mimeType) = 0;  // 6
  virtual int32_t VisitFileRef(IImageFileReference& reference) = 0;       // 7
  virtual int32_t VisitObject(IHostCountedObject* object) = 0;            // 8
  virtual int32_t VisitImage(IPaintImage* image) = 0;                     // 9
  virtual int32_t CanTakeContent() = 0;                                   // 10

  CElement* GetElement() const { return m_pElement; }
  // The project that resolves image names; none unless set.
  IImageProject* GetProject() const { return m_pProject; }
  void SetProject(IImageProject* project) { m_pProject = project; }
  // The code page of 8-bit texts (the element's page settings; 1252 when none).
  uint32_t GetCodePage() const { return m_nCodePage; }
  void SetCodePage(uint32_t codePage) { m_nCodePage = codePage; }
  // The maker of fresh image objects (a file reference that holds neither content nor
  // an image is loaded into one); none unless set.
  CreatePaintImageFn GetImageMaker() const { return m_pfnMakeImage; }
  void SetImageMaker(CreatePaintImageFn maker) { m_pfnMakeImage = maker; }

  // Shared bodies.
  int32_t VisitBinaryAsDataUrl(const void* bytes, int32_t count, const char* mimeType);
  int32_t VisitImageAsBlock(IPaintImage* image);
  int32_t VisitRenderedImage(IPaintImage* source);
  int32_t VisitProviderContent(IImageFileReference& reference);
  int32_t VisitProjectPath(const char16_t* text);

 private:
  CElement* m_pElement;
  IImageProject* m_pProject = nullptr;
  uint32_t m_nCodePage = 1252;
  CreatePaintImageFn m_pfnMakeImage = nullptr;
};

int32_t DispatchValueToVisitor(const CValue& value, CImageValueVisitor& visitor);
int32_t VisitTextValue(const CValue& value, CImageValueVisitor& visitor);
int32_t VisitNarrowTextValue(const CRefBuffer& text, CImageValueVisitor& visitor);
int32_t VisitUtf8Url(const char16_t* text, CImageValueVisitor& visitor);
int32_t AnalyseImageText(const char16_t* text, CImageValueVisitor& visitor);
int32_t VisitFileReference(IImageFileReference* reference, CImageValueVisitor& visitor);
int32_t VisitElementImage(IImageObjectSource* object, CImageValueVisitor& visitor);
bool EndsWithParenthesis(const char16_t* text);

}  // namespace qz
