#pragma once
// CImageStyle: how an image is displayed (display kind, mode, size, transparent
// colour, scale and the words the painter service reads), with its saved form. The
// painter service reads a style through its operations, listed in slot order.
// Embedded in image controls, the calendar style set and the rating painter.
#include <cstdint>

#include "drawing/painters/PaintRecords.h"

namespace qz {

class CSerialStream;
class IPaintImage;

class IImageStyle {
 public:
  virtual void Reserved0() = 0;                              // slot 0: nothing
  virtual void Reserved1() = 0;                              // slot 1: nothing
  virtual int32_t Forwarded() = 0;                           // slot 2: answers slot 40
  virtual IImageStyle* GetStyle() = 0;                       // slot 3: itself
  virtual void SetDisplayKind(uint32_t kind) = 0;            // slot 4
  virtual uint32_t GetDisplayKind() = 0;                     // slot 5
  virtual void SetMode(int32_t mode) = 0;                    // slot 6: above 6 ignored
  virtual void Reserved7() = 0;                              // slot 7: nothing
  virtual void SetSize(int32_t width, int32_t height) = 0;   // slot 8: clamped to 1..65535
  virtual int32_t GetWidth() = 0;                            // slot 9
  virtual int32_t GetHeight() = 0;                           // slot 10
  virtual int32_t GetFirstWord() = 0;                        // slot 11
  virtual void SetFirstWord(int32_t value) = 0;              // slot 12
  virtual int32_t StepFrame(int32_t n) = 0;                  // slot 13
  virtual int32_t GetFrameCounter() = 0;                     // slot 14
  virtual void SetSecondWord(int32_t value) = 0;             // slot 15
  virtual int32_t GetSecondWord() = 0;                       // slot 16
  virtual void SetPoint(int32_t x, int32_t y) = 0;           // slot 17
  virtual POINT GetPoint() = 0;                              // slot 18
  virtual void SetSingleWord(int32_t value) = 0;             // slot 19
  virtual void SetObject(void* object) = 0;                  // slot 20
  virtual IPaintImage* GetImageObject() = 0;                 // slot 21: the owned image object
  virtual void* GetObject() = 0;                             // slot 22
  virtual bool IsDrawable() = 0;                             // slot 23
  virtual void SetTransparentColour(uint32_t colour) = 0;    // slot 24: none codes refused
  virtual uint32_t GetTransparentColour() = 0;               // slot 25
  virtual void SetScale(double x, double y) = 0;             // slot 26
  virtual void SetPair(int32_t first, int32_t second) = 0;   // slot 27
  virtual int32_t GetWord10() = 0;                           // slot 28
  virtual void SetWord10(int32_t value) = 0;                 // slot 29
  virtual int32_t GetWord1() = 0;                            // slot 30
  virtual void SetWord1(int32_t value) = 0;                  // slot 31
  virtual int32_t GetLastWord() = 0;                         // slot 32
  virtual void SetLastWord(int32_t value) = 0;               // slot 33
  virtual void* GetLastObject() = 0;                         // slot 34
  virtual void SetLastObject(void* object) = 0;              // slot 35
  virtual void GetScales(double* x, double* y) = 0;          // slot 36
  virtual int32_t GetTailWordA() = 0;                        // slot 37
  virtual void SetTailWordA(int32_t value) = 0;              // slot 38
  virtual int32_t GetTailWordB() = 0;                        // slot 39
  virtual int32_t Zero() = 0;                                // slot 40: 0

 protected:
  ~IImageStyle() = default;
};

class CImageStyle final : public IImageStyle {
 public:
  static constexpr int32_t kVersion = 12;
  static constexpr int32_t kOldestVersion = 9;  // data without version word
  static constexpr int32_t kMaxMode = 6;
  static constexpr int32_t kMaxSize = 65535;
  static constexpr uint32_t kDefaultTransparentColour = 0xFF00FF;

  CImageStyle() = default;
  // Releases the owned image object.
  ~CImageStyle();
  CImageStyle(const CImageStyle&) = delete;
  CImageStyle& operator=(const CImageStyle&) = delete;

  // Every setting; an owned image object is shared by reference, not copied.
  void CopyFrom(const CImageStyle& other);
  // Replaces the owned image object (a reference added to the new one, the old one
  // released); only while the image reference is negative.
  void SetImageObject(IPaintImage* image);

  void Save(CSerialStream& stream) const;
  // Versions 9 to 12 (a first word below 10 is data without version, left unread);
  // above 12: 310084; fewer bytes than the version needs: 310011. A failed load leaves
  // the style as it was. Object references are never read back from saved bytes.
  void Load(CSerialStream& stream);

  // Non-slot accessors.
  int32_t GetMode() const { return m_nMode; }
  bool IsScaled() const { return m_bScaled; }
  int32_t GetImageReference() const { return m_nImageReference; }
  void SetImageReference(int32_t reference) { m_nImageReference = reference; }
  int32_t GetPairFirst() const { return m_anPair[0]; }
  int32_t GetPairSecond() const { return m_anPair[1]; }
  int32_t GetSingleWord() const { return m_nWord; }
  int32_t GetFinalWord() const { return m_nFinalWord; }

  void Reserved0() override {}
  void Reserved1() override {}
  int32_t Forwarded() override { return Zero(); }
  IImageStyle* GetStyle() override { return this; }
  void SetDisplayKind(uint32_t kind) override { m_nDisplayKind = kind; }
  uint32_t GetDisplayKind() override { return m_nDisplayKind; }
  void SetMode(int32_t mode) override;
  void Reserved7() override {}
  void SetSize(int32_t width, int32_t height) override;
  int32_t GetWidth() override { return m_nWidth; }
  int32_t GetHeight() override { return m_nHeight; }
  int32_t GetFirstWord() override { return m_anWords[0]; }
  void SetFirstWord(int32_t value) override { m_anWords[0] = value; }
  int32_t StepFrame(int32_t n) override;
  int32_t GetFrameCounter() override { return m_nFrameCounter; }
  void SetSecondWord(int32_t value) override { m_anWords[1] = value; }
  int32_t GetSecondWord() override { return m_anWords[1]; }
  void SetPoint(int32_t x, int32_t y) override { m_point = POINT{x, y}; }
  POINT GetPoint() override { return m_point; }
  void SetSingleWord(int32_t value) override { m_nWord = value; }
  void SetObject(void* object) override { m_pObject = object; }
  IPaintImage* GetImageObject() override { return m_pImage; }
  void* GetObject() override { return m_pObject; }
  bool IsDrawable() override;
  void SetTransparentColour(uint32_t colour) override;
  uint32_t GetTransparentColour() override { return m_nTransparentColour; }
  void SetScale(double x, double y) override;
  void SetPair(int32_t first, int32_t second) override { m_anPair[0] = first, m_anPair[1] = second; }
  int32_t GetWord10() override { return m_nWord10; }
  void SetWord10(int32_t value) override { m_nWord10 = value; }
  int32_t GetWord1() override { return m_nWord1; }
  void SetWord1(int32_t value) override { m_nWord1 = value; }
  int32_t GetLastWord() override { return m_nLastWord; }
  void SetLastWord(int32_t value) override { m_nLastWord = value; }
  void* GetLastObject() override { return m_pLastObject; }
  void SetLastObject(void* object) override { m_pLastObject = object; }
  void GetScales(double* x, double* y) override;
  int32_t GetTailWordA() override { return m_anTail[0]; }
  void SetTailWordA(int32_t value) override { m_anTail[0] = value; }
  int32_t GetTailWordB() override { return m_anTail[1]; }
  int32_t Zero() override { return 0; }

 private:
  uint32_t m_nDisplayKind = 1;  // low 16 bits a kind, high 16 bits a parameter
  int32_t m_nMode = 2;
  int32_t m_nWidth = 1;
  int32_t m_nHeight = 1;
  int32_t m_anWords[2] = {0, 0};
  POINT m_point{0, 0};
  int32_t m_nWord = 0;
  void* m_pObject = nullptr;  // host object, not owned
  uint32_t m_nTransparentColour = kDefaultTransparentColour;
  double m_dScaleX = 1.0;
  double m_dScaleY = 1.0;
  int32_t m_anPair[2] = {0, 0};
  int32_t m_nWord10 = 10;
  int32_t m_nWord1 = 1;
  int32_t m_nLastWord = 0;
  void* m_pLastObject = nullptr;  // not owned
  int32_t m_nFrameCounter = 0;
  bool m_bScaled = false;
  int32_t m_anTail[2] = {0, 0};
  int32_t m_nImageReference = -2;  // negative: the style owns m_pImage
  IPaintImage* m_pImage = nullptr;
  int32_t m_nFinalWord = 255;
};

}  // namespace qz
