/*
 * Sorts a value by its type code and hands what it finds to an operation of the visitor.
 * DispatchValueToVisitor is the entry: texts pass through VisitTextValue or VisitNarrowTextValue
 * to AnalyseImageText, while file references and objects have helpers of their own. The visitor
 * also carries the project, code page and image maker consulted on the way. Its answer is passed
 * back unchanged, except that kVisitNotHandled from VisitResolvedPath or VisitFileRef moves on to
 * the next source.
 */
#include "controls/framework/visit/ImageValueVisitor.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/Base64.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr int32_t kFormatJpeg = 3;
constexpr int32_t kFormatGif = 4;
constexpr int32_t kFormatPng = 1;
constexpr int32_t kAnswerKindPath = 20;


// CSS image functions that are used as they stand (compared with case).
constexpr const char16_t* kCssImageFunctions[] = {
    u"url(",           u"image(",           u"image-set(",
    u"element(",       u"cross-fade(",      u"linear-gradient(",
    u"repeating-linear-gradient(", u"radial-gradient(", u"repeating-radial-gradient(",
};

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

CRefBuffer Utf8Buffer(std::u16string_view text) {
  const std::string utf8 = Utf8FromWideText(text);
  CRefBuffer out;
  RequireRefOk(out.Assign(utf8.data(), static_cast<int32_t>(utf8.size())));
  return out;
}

}  // namespace

bool EndsWithParenthesis(const char16_t* text) {
  // The empty case must be settled first, since back() needs at least one character.
  if (!text || !*text) return false;
  const std::u16string_view view(text);
  return view.back() == u')';
}

int32_t VisitUtf8Url(const char16_t* text, CImageValueVisitor& visitor) {
  return visitor.VisitUrl(Utf8Buffer(text ? text : u""), 0);
}

// The order of the tests matters: CSS values and absolute URLs are settled before the project is
// asked, so it is left with names and paths. Where there is no project, or it cannot resolve the
// text, the text is passed on as a URL.
int32_t AnalyseImageText(const char16_t* text, CImageValueVisitor& visitor) {
  std::u16string_view view(text ? text : u"");
  while (!view.empty() && view.front() == u' ') view.remove_prefix(1);
  // Only leading spaces are dropped. The copy also gives the zero-terminated text that the visitor
  // and the project take.
  const std::u16string trimmed(view);
  if (trimmed == u"none") return visitor.VisitCssValue(trimmed.c_str());
  if (EndsWithParenthesis(trimmed.c_str())) {
    for (const char16_t* function : kCssImageFunctions) {
      if (StartsWith(trimmed, function)) return visitor.VisitCssValue(trimmed.c_str());
    }
  }
  if (StartsWith(trimmed, u"http://") || StartsWith(trimmed, u"https://")) {
    return VisitUtf8Url(trimmed.c_str(), visitor);
  }
  IImageProject* project = visitor.GetProject();
  if (!project) return VisitUtf8Url(trimmed.c_str(), visitor);

  CImageContentRequest request;
  request.pszText = trimmed.c_str();
  request.nOption = project->GetContentOption();
  if (project->Resolve(request) != 0) return VisitUtf8Url(trimmed.c_str(), visitor);
  if (request.nAnswerKind == kAnswerKindPath) {
    // Index 260 is the last element of the array, so the path is terminated whatever the project
    // wrote into it.
    request.szPath[260] = 0;
    const int32_t answer = visitor.VisitResolvedPath(request.szPath);
    // A visitor that cannot use the path answers kVisitNotHandled, and the bytes are tried
    // instead.
    if (answer != kVisitNotHandled) return answer;
  }
  if (!visitor.CanTakeContent()) return VisitUtf8Url(trimmed.c_str(), visitor);
  // A second request on a fresh record, since the first did not ask for the bytes. They belong to
  // this local record, so the visitor must use or copy them during the call.
  CImageContentRequest content;
  content.pszText = trimmed.c_str();
  content.nOption = request.nOption;
  content.bWantContent = true;
  if (project->Resolve(content) != 0) return VisitUtf8Url(trimmed.c_str(), visitor);
  return visitor.VisitBlock(content.oContent.GetText(), content.oContent.GetLength(), nullptr);
}

int32_t VisitTextValue(const CValue& value, CImageValueVisitor& visitor) {
  CRefString text;
  if (value.GetAsString(text, nullptr) >= kValueFirstError || text.GetLength() == 0) return kVisitNothing;
  // Caught before AnalyseImageText, which would hand the whole text to the project as a name.
  if (text.StartsWith(u"data:")) return visitor.VisitUrl(Utf8Buffer(text.GetText()), 0);
  return AnalyseImageText(text.GetText(), visitor);
}

int32_t VisitNarrowTextValue(const CRefBuffer& text, CImageValueVisitor& visitor) {
  const int32_t length = text.GetLength();
  if (length == 0) return kVisitNothing;
  // The length test guarantees the five bytes compared. The text goes on as it is, without a
  // conversion to wide text and back.
  if (length > 4 && std::string_view(text.GetText(), 5) == "data:") return visitor.VisitUrl(text, 0);
  std::u16string wide;
  // Code page 1252 is the second try when the visitor's own code page cannot convert the text.
  if (!MultiByteToWide(visitor.GetCodePage(), text.GetText(), static_cast<size_t>(length), wide) &&
      !MultiByteToWide(1252, text.GetText(), static_cast<size_t>(length), wide)) {
    return kVisitNothing;
  }
  return AnalyseImageText(wide.c_str(), visitor);
}

// Tries the sources in a fixed order and stops at the first one present: content provider, own
// content, attached object, file name, existing image, and last a fresh image loaded from the
// reference.
int32_t VisitFileReference(IImageFileReference* reference, CImageValueVisitor& visitor) {
  if (!reference) return kVisitNotSupported;
  if (reference->HasContentProvider()) {
    const int32_t answer = visitor.VisitFileRef(*reference);
    if (answer != kVisitNotHandled) return answer;
  }
  // Runs before the flags are read, so that the checks below see whatever the hook changes.
  reference->RunLoadHook();
  const uint32_t flags = reference->GetContentFlags();
  if (flags & 0x1) return visitor.VisitBinary(reference->GetContent());
  if ((flags & 0x10) && reference->GetContentObject()) return visitor.VisitObject(reference->GetContentObject());
  const char16_t* name = reference->GetFileName();
  if (name && *name) {
    CValue text;
    RequireRefOk(text.SetText(name));
    return VisitTextValue(text, visitor);
  }
  if (IPaintImage* image = reference->GetPaintImage()) return visitor.VisitImage(image);
  const CreatePaintImageFn maker = visitor.GetImageMaker();
  IPaintImage* fresh = maker ? maker(nullptr, 0) : nullptr;
  if (!fresh) return kVisitNothing;
  const int32_t loadOption = visitor.GetProject() ? visitor.GetProject()->GetImageLoadOption() : 0;
  int32_t answer = kVisitNothing;
  if (fresh->LoadFromFileReference(loadOption, reference, 0)) answer = visitor.VisitImage(fresh);
  // The reference from the maker ends here, so a visitor that keeps the image must take its own.
  fresh->Release();
  return answer;
}

// The image object arrives with a reference, which is given back after the visit whatever the
// visitor answered. A null source, such as one from a failed dynamic_cast, is answered as not
// supported.
int32_t VisitElementImage(IImageObjectSource* object, CImageValueVisitor& visitor) {
  IHostCountedObject* image = object ? object->GetImageObject(visitor) : nullptr;
  if (!image) return kVisitNotSupported;
  const int32_t answer = visitor.VisitObject(image);
  image->Release();
  return answer;
}

// Text codes are tested first, by group; the remaining codes are handled one by one in the switch,
// and unknown ones answer kVisitNotSupported. A value that cannot be read as its type gives no
// visit.
int32_t DispatchValueToVisitor(const CValue& value, CImageValueVisitor& visitor) {
  const uint8_t code = value.GetTypeCode();
  if (IsWideTextCode(code) || IsFixedWideTextCode(code)) return VisitTextValue(value, visitor);
  if (IsNarrowTextCode(code) || IsFixedNarrowTextCode(code)) {
    CRefBuffer text;
    if (value.GetAsBuffer(text, nullptr) >= kValueFirstError) return kVisitNothing;
    return VisitNarrowTextValue(text, visitor);
  }
  switch (code) {
    case kTypeEmpty: return visitor.VisitEmpty();
    case kTypeBinary: {
      CRefBuffer content;
      if (const_cast<CValue&>(value).GetBinary(content) >= kValueFirstError) return kVisitNothing;
      return visitor.VisitBinary(content);
    }
    case kTypeBorrowedBlock: {
      CValueData& data = const_cast<CValue&>(value).Data();
      const void* bytes = nullptr;
      uint32_t size = 0;
      if (data.GetDataAddress(&bytes) >= kValueFirstError || data.GetDataSize(&size) >= kValueFirstError) {
        return kVisitNothing;
      }
      // The block is passed on without a copy or a MIME type, so the visitor may rely on the bytes
      // only during the call.
      return visitor.VisitBlock(bytes, static_cast<int32_t>(size), nullptr);
    }
    case kTypeFileRef: {
      CCountedHostObject* object = nullptr;
      if (const_cast<CValue&>(value).GetFileRef(object) >= kValueFirstError || !object) return kVisitNotSupported;
      return VisitFileReference(dynamic_cast<IImageFileReference*>(object), visitor);
    }
    case kTypeObject108: {
      void* object = nullptr;
      if (CValue::GetObjectRef108(value, object) >= kValueFirstError || !object) return kVisitNotSupported;
      // The untyped pointer has to become an IValueObject first: dynamic_cast needs a class type,
      // and only it can then find the other interface at its own address.
      return VisitElementImage(dynamic_cast<IImageObjectSource*>(static_cast<IValueObject*>(object)), visitor);
    }
    case kTypeElementRef: {
      CElementFacade* facade = value.GetElementFacade();
      if (!facade) return kVisitNotSupported;
      const int32_t answer = VisitElementImage(facade, visitor);
      facade->Release();
      return answer;
    }
    default: return kVisitNotSupported;
  }
}

// Builds the URL from its parts: the three bytes "abc" without a MIME type give
// "data:image/png;base64,YWJj". A negative count is taken as 0.
int32_t CImageValueVisitor::VisitBinaryAsDataUrl(const void* bytes, int32_t count, const char* mimeType) {
  char* encoded = nullptr;
  size_t length = 0;
  Base64EncodeAlloc(bytes, count > 0 ? static_cast<size_t>(count) : 0, &encoded, &length);
  // The encoded text goes however the joining ends (it may run out of memory).
  const std::unique_ptr<char, decltype(&std::free)> held(encoded, &std::free);
  CRefBuffer url;
  RequireRefOk(url.Concat({"data:", mimeType ? mimeType : "image/png", ";base64,", encoded ? encoded : ""}));
  return VisitUrl(url, 0);
}

int32_t CImageValueVisitor::VisitImageAsBlock(IPaintImage* image) {
  if (!image) return kVisitNotSupported;
  const int32_t format = image->GetFormat(1, 1);
  const char* mime = format == kFormatJpeg ? "image/jpeg" : format == kFormatGif ? "image/gif" : "image/png";
  // JPEG and GIF keep their format and everything else is encoded as PNG, so the bytes agree with
  // the MIME type chosen above.
  const int32_t saveFormat = format == kFormatJpeg || format == kFormatGif ? format : kFormatPng;
  CRefBuffer bytes;
  if (!image->Encode(bytes, saveFormat, 0)) return kVisitNotSupported;
  return VisitBlock(bytes.GetText(), bytes.GetLength(), mime);
}

int32_t CImageValueVisitor::VisitRenderedImage(IPaintImage* source) {
  IPaintImage* image = source ? source->RenderImage(256, 32, 0) : nullptr;
  if (!image) return kVisitNotSupported;
  const int32_t answer = VisitImage(image);
  image->Release();
  return answer;
}

int32_t CImageValueVisitor::VisitProviderContent(IImageFileReference& reference) {
  CValue content;
  // If a visitor's VisitFileRef returns this answer, VisitFileReference goes on to the reference's
  // own content. Content that was found is dispatched like any other value.
  if (!reference.RequestProviderContent(content)) return kVisitNotHandled;
  return DispatchValueToVisitor(content, *this);
}

int32_t CImageValueVisitor::VisitProjectPath(const char16_t* text) {
  CRefBuffer url;
  // With kVisitNotHandled as the answer of VisitResolvedPath, AnalyseImageText goes on to ask for
  // the bytes.
  if (!m_pProject || !m_pProject->ReduceResourcePath(text, url)) return kVisitNotHandled;
  return VisitUrl(url, 1);
}

}  // namespace qz
