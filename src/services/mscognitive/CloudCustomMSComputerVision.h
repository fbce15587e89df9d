#pragma once
// The computer-vision client of the cognitive services: sends a picture, as a local file or as
// an address the service fetches, and reads an image analysis or the text found in it (OCR)
// into typed result objects. Also holds the settings class and the request routine that the
// emotion client shares: the subscription key (App.Key) goes with every request, and the
// region of App.Location names the service's host.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Classes.h"

namespace nephora {
class TStrings;
class TStringList;
struct TRpcReply;
}  // namespace nephora

namespace nephora::mscognitive {

/// The region a subscription belongs to; each names its host (CognitiveRegion).
enum VUZCognitiveAppLocation {
  calWestUS,
  calWestUS2,
  calEastUS,
  calEastUS2,
  calWestCentralUS,
  calSouthCentralUS,
  calWestEurope,
  calNorthEurope,
  calSoutheastAsia,
  calEastAsia,
  calAustraliaEast,
  calBrazilSouth,
  calCanadaCentral,
  calCentralIndia,
  calUKSouth,
  calJapanEast
};

/// The region's name in the service's host ("westus", ...); "westus" for a value outside
/// the enumeration.
const char* CognitiveRegion(VUZCognitiveAppLocation Location) noexcept;

/// The error rule of both clients: a reply is an error when it is an object whose "code" or
/// "message" is not empty (the service's error form), or when it is neither an object nor
/// an array.
bool IsCognitiveError(const TRpcReply& Reply);

/// The application settings of the cognitive-services clients: the core's, plus the region.
class VUZCognitiveCloudApp : public TCloudApp {
 public:
  std::string ClassName() const override { return "VUZCognitiveCloudApp"; }

  VUZCognitiveAppLocation Location = calWestUS;

  /// TCloudApp's Assign; from another VUZCognitiveCloudApp also Location.
  void Assign(const TPersistent* Source) override;
};

namespace internal {
/// Sends a picture to Url with the subscription key Key: the local file AFileName as its
/// bytes (the core's upload, a POST labelled "application/octet-stream" with its length;
/// transport failures and a missing file leave an empty reply and the error in LastError),
/// or else the address AURL as the JSON body {"url": AURL} (transport failures raise).
TRpcReply SendCognitive(TCloudBase& Component, const std::string& Key, const std::string& Url,
                        const std::string& AFileName, const std::string& AURL);
/// Fails the reading of Reply unless it came whole and the service accepted it: a reply cut
/// short (LastRequestError) raises Exception "Reply cut short: ...", its number staying in
/// LastError; a refused one (an error status, the error rule) raises EListingError.
void AcceptCognitiveReply(const TCloudBase& Component, const TRpcReply& Reply);
/// "https://", the region of Location, ".", HostSuffix and "/".
std::string CognitiveAPIBase(VUZCognitiveAppLocation Location, const std::string& HostSuffix);
/// The settings a client starts with: the default region, the service's name and DevURL.
void SetCognitiveDefaults(VUZCognitiveCloudApp& App, const char* DevURL);
}  // namespace internal

enum VUZComputerVisionType { ctAnalysis, ctOCR };
enum VUZComputerVisionGender { cgFemale, cgMale, cgUnknown };
/// Service values 0 to 3.
enum VUZComputerVisionClipArtType { ccNonClipArt, ccAmbiguous, ccNormal, ccGood };
/// Service values 0 and 1.
enum VUZComputerVisionDrawingType { cdNonLineDrawing, cdLineDrawing };
enum VUZComputerVisionLanguage {
  clUnknown,
  clChineseSimplified,
  clChineseTraditional,
  clCzech,
  clDanish,
  clDutch,
  clEnglish,
  clFinnish,
  clFrench,
  clGerman,
  clGreek,
  clHungarian,
  clItalian,
  clJapanese,
  clKorean,
  clNorwegian,
  clPolish,
  clPortuguese,
  clRussian,
  clSpansih,
  clSwedish,
  clTurkish
};

/// The language of an OCR language code ("en", "zh-Hans", ...); clUnknown for any other.
VUZComputerVisionLanguage ComputerVisionLanguage(const std::string& Code) noexcept;

// None of the result classes copies itself: Assign raises the platform's conversion error.

/// A rectangle in pixels.
class VUZComputerVisionBounds : public TPersistent {
 public:
  std::string ClassName() const override { return "VUZComputerVisionBounds"; }
  std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
};

class VUZComputerVisionColor : public TPersistent {
 public:
  VUZComputerVisionColor();
  ~VUZComputerVisionColor() override;
  std::string ClassName() const override { return "VUZComputerVisionColor"; }

  TStringList* DominantColors() const noexcept { return FDominantColors.get(); }
  /// Copies the lines of Value.
  void SetDominantColors(const TStrings* Value);
  std::string DominantForeground, DominantBackground, AccentColor;
  /// No reply pair fills it: it stays false.
  bool IsBlackAndWhite = false;

 private:
  std::unique_ptr<TStringList> FDominantColors;
};

class VUZComputerVisionWord : public TCollectionItem {
 public:
  VUZComputerVisionWord();
  ~VUZComputerVisionWord() override;
  std::string ClassName() const override { return "VUZComputerVisionWord"; }
  VUZComputerVisionBounds* Bounds() const noexcept { return FBounds.get(); }
  std::string Text;

 private:
  std::unique_ptr<VUZComputerVisionBounds> FBounds;
};

class VUZComputerVisionWords : public TCollectionOf<VUZComputerVisionWord> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "VUZComputerVisionWords"; }
};

class VUZComputerVisionLine : public TCollectionItem {
 public:
  VUZComputerVisionLine();
  ~VUZComputerVisionLine() override;
  std::string ClassName() const override { return "VUZComputerVisionLine"; }
  VUZComputerVisionBounds* Bounds() const noexcept { return FBounds.get(); }
  /// Owned by this line.
  VUZComputerVisionWords* Words() const noexcept { return FWords.get(); }

 private:
  std::unique_ptr<VUZComputerVisionBounds> FBounds;
  std::unique_ptr<VUZComputerVisionWords> FWords;
};

class VUZComputerVisionLines : public TCollectionOf<VUZComputerVisionLine> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "VUZComputerVisionLines"; }
};

class VUZComputerVisionRegion : public TCollectionItem {
 public:
  VUZComputerVisionRegion();
  ~VUZComputerVisionRegion() override;
  std::string ClassName() const override { return "VUZComputerVisionRegion"; }
  VUZComputerVisionBounds* Bounds() const noexcept { return FBounds.get(); }
  /// Owned by this region.
  VUZComputerVisionLines* Lines() const noexcept { return FLines.get(); }

 private:
  std::unique_ptr<VUZComputerVisionBounds> FBounds;
  std::unique_ptr<VUZComputerVisionLines> FLines;
};

class VUZComputerVisionRegions : public TCollectionOf<VUZComputerVisionRegion> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "VUZComputerVisionRegions"; }
};

/// The text found in a picture: its regions, lines and words, and one Text line per line.
class VUZComputerVisionOCR : public TPersistent {
 public:
  VUZComputerVisionOCR();
  ~VUZComputerVisionOCR() override;
  std::string ClassName() const override { return "VUZComputerVisionOCR"; }

  VUZComputerVisionLanguage Language = clUnknown;
  VUZComputerVisionRegions* Regions() const noexcept { return FRegions.get(); }
  TStringList* Text() const noexcept { return FText.get(); }
  /// Copies the lines of Value.
  void SetText(const TStrings* Value);

 private:
  std::unique_ptr<VUZComputerVisionRegions> FRegions;
  std::unique_ptr<TStringList> FText;
};

class VUZComputerVisionFace : public TCollectionItem {
 public:
  VUZComputerVisionFace();
  ~VUZComputerVisionFace() override;
  std::string ClassName() const override { return "VUZComputerVisionFace"; }
  std::int32_t Age = -1;
  VUZComputerVisionGender Gender = cgUnknown;
  VUZComputerVisionBounds* Bounds() const noexcept { return FBounds.get(); }

 private:
  std::unique_ptr<VUZComputerVisionBounds> FBounds;
};

class VUZComputerVisionFaces : public TCollectionOf<VUZComputerVisionFace> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "VUZComputerVisionFaces"; }
};

/// An image analysis. The score lists hold one score per line of the matching string list,
/// in the same order.
class VUZComputerVisionAnalysis : public TPersistent {
 public:
  VUZComputerVisionAnalysis();
  ~VUZComputerVisionAnalysis() override;
  std::string ClassName() const override { return "VUZComputerVisionAnalysis"; }

  TStringList* Categories() const noexcept { return FCategories.get(); }
  TStringList* Tags() const noexcept { return FTags.get(); }
  TStringList* Descriptions() const noexcept { return FDescriptions.get(); }
  /// Each copies the lines of Value.
  void SetCategories(const TStrings* Value);
  void SetTags(const TStrings* Value);
  void SetDescriptions(const TStrings* Value);
  std::vector<double> CategoryScores, TagScores, DescriptionScores;

  VUZComputerVisionFaces* Faces() const noexcept { return FFaces.get(); }
  /// Replaces the collection: the analysis owns Value from now on and frees the one it held
  /// (which must no longer be used). A null Value changes nothing.
  void SetFaces(std::unique_ptr<VUZComputerVisionFaces> Value);
  VUZComputerVisionColor* Colors() const noexcept { return FColors.get(); }

  bool IsAdultContent = false, IsRacyContent = false;
  double AdultScore = 0, RacyScore = 0;
  std::int32_t Width = 0, Height = 0;
  std::string Format;
  VUZComputerVisionClipArtType ClipArtType = ccNonClipArt;
  VUZComputerVisionDrawingType DrawingType = cdNonLineDrawing;

 private:
  std::unique_ptr<TStringList> FCategories, FTags, FDescriptions;
  std::unique_ptr<VUZComputerVisionFaces> FFaces;
  std::unique_ptr<VUZComputerVisionColor> FColors;
};

/// The computer-vision client (no sign-in). Its App is a VUZCognitiveCloudApp (made by
/// CreateCloudApp, owned by the component). Runs on the caller's thread.
class TWexCustomMSComputerVision : public TCloudBaseWin {
 public:
  explicit TWexCustomMSComputerVision(TComponent* AOwner);
  ~TWexCustomMSComputerVision() override;
  std::string ClassName() const override { return "TWexCustomMSComputerVision"; }

  /// The service's host after the region name.
  std::string HostSuffix = "api.cognitive.microsoft.com";

  VUZCognitiveCloudApp* App() const noexcept;
  /// Assigns Value into the settings object.
  void SetApp(const TCloudApp* Value);

  VUZComputerVisionAnalysis* Analysis() const noexcept { return FAnalysis.get(); }
  /// Assign into Analysis: raises the platform's conversion error.
  void SetAnalysis(const TPersistent* Value);
  VUZComputerVisionOCR* OCR() const noexcept { return FOCR.get(); }
  /// Assign into OCR: raises the platform's conversion error.
  void SetOCR(const TPersistent* Value);

  /// "https://", the region of App.Location, ".", HostSuffix and "/".
  std::string GetAPIBase() const;

  /// Analyses (ctAnalysis) or reads the text of (ctOCR) the picture in the local file
  /// AFileName. False without a key or a name, for a missing file, a transport failure
  /// (its error in LastError), a reply that is no object or the service's error form.
  /// The results of the type are emptied before the request; the analysis's scalars are
  /// overwritten only by what the reply carries.
  bool ProcessFile(const std::string& AFileName, VUZComputerVisionType ProcessType);
  /// The same for a picture the service fetches from AURL; transport failures raise.
  bool ProcessURL(const std::string& AURL, VUZComputerVisionType ProcessType);

 protected:
  void AfterConstruction() override;
  /// 1.0.2.0.
  std::uint32_t GetVersionNr() const override;
  std::unique_ptr<TCloudApp> CreateCloudApp() override;

 private:
  bool Process(const std::string& AFileName, const std::string& AURL,
               VUZComputerVisionType ProcessType);

  std::unique_ptr<VUZComputerVisionAnalysis> FAnalysis;
  std::unique_ptr<VUZComputerVisionOCR> FOCR;
};

}  // namespace nephora::mscognitive
