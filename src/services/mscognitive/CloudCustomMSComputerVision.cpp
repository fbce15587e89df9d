/*
 * Sends a picture to the computer-vision service and turns the JSON reply into the component's
 * analysis or OCR result objects. ProcessFile and ProcessURL both go through Process, which needs
 * a key, builds the address from the region of App.Location, HostSuffix and the endpoint, and
 * posts the picture with SendCognitive. Inside ListedWhole, AcceptCognitiveReply checks the reply,
 * and then ReadVisionAnalysis or ReadVisionOCR reads it into a fresh local result object. Only
 * when that read succeeds are the results moved into the component's FAnalysis or FOCR. Every
 * result object owns its bounds, lists and child collections through unique_ptr.
 */
#include "services/mscognitive/CloudCustomMSComputerVision.h"

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/base/CloudJSON.h"
#include "core/base/CloudUpload.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/net/Http.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::mscognitive {

namespace {

// CognitiveRegion indexes this table by VUZCognitiveAppLocation, so its order must stay that of
// the enumeration. Its first entry doubles as the fallback.
constexpr const char* kCognitiveRegions[] = {
    "westus",        "westus2",      "eastus",        "eastus2",  "westcentralus", "southcentralus",
    "westeurope",    "northeurope",  "southeastasia", "eastasia", "australiaeast", "brazilsouth",
    "canadacentral", "centralindia", "uksouth",       "japaneast"};

// In the order of VUZComputerVisionLanguage.
constexpr const char* kVisionLanguageCodes[] = {
    "unk", "zh-Hans", "zh-Hant", "cs", "da", "nl", "en", "fi", "fr", "de", "el",
    "hu",  "it",      "ja",      "ko", "nb", "pl", "pt", "ru", "es", "sv", "tr"};

// The DevURL that SetCognitiveDefaults gives the settings of a new component.
constexpr const char* kVisionDevURL =
    "https://docs.microsoft.com/azure/cognitive-services/computer-vision/";

// Requests the feature sections that ReadVisionAnalysis reads: categories, tags, description,
// faces, image type, color and adult content.
constexpr const char* kVisionAnalyze =
    "vision/v2.0/analyze?visualFeatures=Categories,Tags,Description,Faces,ImageType,Color,Adult";
// Process takes this path for ctOCR; both paths are appended to GetAPIBase, which ends in a slash.
constexpr const char* kVisionOCR = "vision/v2.0/ocr";

// Calls Read for each element of the array that the member Name of O holds, in order (none
// when it is missing): every element must be an object (ListingObjects), and a member of
// another kind is not the reply asked for.
template <class F>
void ForEachVisionObject(const TRpcReply& Reply, const TJSONObject* O, std::string_view Name,
                         F Read) {
  // laNoItems lets a missing member give an empty listing, and ListingObjects then requires each
  // element to be an object.
  for (const TJSONObject* e :
       ListingObjects(Reply.Masker(), ListingItems(Reply, O, Name, laNoItems), Name))
    Read(e);
}

// Each element of the array Name of O with a non-empty NameKey adds its name to Names and its
// ScoreKey to Scores.
void ReadScoredNames(const TRpcReply& Reply, const TJSONObject* O, std::string_view Name,
                     const char* NameKey, const char* ScoreKey, TStrings& Names,
                     std::vector<double>& Scores) {
  ForEachVisionObject(Reply, O, Name, [&](const TJSONObject* e) {
    const std::string name = GetJSONText(e, NameKey);
    // The score is skipped together with the name, so Names and Scores stay in step with one score
    // per line.
    if (name.empty()) return;
    Names.Add(name);
    Scores.push_back(TCloudBase::GetJSONDouble(e, ScoreKey));
  });
}

// "top,left,width,height": only a text of exactly four pieces is read; a piece that is no
// integer raises EConvertError.
void ReadBoundingBox(const std::string& Box, VUZComputerVisionBounds& Bounds) {
  // Splits on every comma and keeps empty pieces. For example, "1,2,3," gives four pieces, the
  // last one empty, so StrToInt raises on it.
  std::vector<std::string_view> pieces;
  std::string_view rest(Box);
  for (;;) {
    const std::size_t comma = rest.find(',');
    pieces.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // Any other count leaves Bounds as it was: "1,2,3" gives three pieces, and an empty text gives
  // one. For "10,20,30,40" the result is Top 10, Left 20, Width 30, Height 40.
  if (pieces.size() != 4) return;
  Bounds.Top = StrToInt(pieces[0]);
  Bounds.Left = StrToInt(pieces[1]);
  Bounds.Width = StrToInt(pieces[2]);
  Bounds.Height = StrToInt(pieces[3]);
}

// The values of an analysis besides its lists.
void CopyAnalysisValues(VUZComputerVisionAnalysis& Target,
                        const VUZComputerVisionAnalysis& Source) {
  // Copies the scalars and the three color texts only. The string lists, score vectors, faces and
  // DominantColors are left to the caller, which moves them separately in Process.
  Target.IsAdultContent = Source.IsAdultContent;
  Target.IsRacyContent = Source.IsRacyContent;
  Target.AdultScore = Source.AdultScore;
  Target.RacyScore = Source.RacyScore;
  Target.Width = Source.Width;
  Target.Height = Source.Height;
  Target.Format = Source.Format;
  Target.ClipArtType = Source.ClipArtType;
  Target.DrawingType = Source.DrawingType;
  Target.Colors()->DominantForeground = Source.Colors()->DominantForeground;
  Target.Colors()->DominantBackground = Source.Colors()->DominantBackground;
  Target.Colors()->AccentColor = Source.Colors()->AccentColor;
}

// An analysis names its request ("requestId") whatever the picture holds.
void ReadVisionAnalysis(const TRpcReply& Reply, const TJSONObject* O,
                        VUZComputerVisionAnalysis& A) {
  // A reply object without "requestId" is raised on before any field of A changes.
  if (TCloudBase::GetJSONValue(O, "requestId") == nullptr) RaiseNotAListing(Reply);
  ReadScoredNames(Reply, O, "categories", "name", "score", *A.Categories(), A.CategoryScores);
  // A section for which GetJSONObjectMember finds no object is skipped. Its fields then keep what
  // CopyAnalysisValues seeded from the last analysis.
  if (const TJSONObject* description = GetJSONObjectMember(O, "description"))
    ReadScoredNames(Reply, description, "captions", "text", "confidence", *A.Descriptions(),
                    A.DescriptionScores);
  if (const TJSONObject* adult = GetJSONObjectMember(O, "adult")) {
    A.IsAdultContent = GetJSONTrue(adult, "isAdultContent");
    A.AdultScore = TCloudBase::GetJSONDouble(adult, "adultScore");
    A.IsRacyContent = GetJSONTrue(adult, "isRacyContent");
    A.RacyScore = TCloudBase::GetJSONDouble(adult, "racyScore");
  }
  if (const TJSONObject* meta = GetJSONObjectMember(O, "metadata")) {
    A.Width = TCloudBase::GetJSONInt(meta, "width");
    A.Height = TCloudBase::GetJSONInt(meta, "height");
    A.Format = GetJSONText(meta, "format");
  }
  if (const TJSONObject* type = GetJSONObjectMember(O, "imageType")) {
    const int clipArt = TCloudBase::GetJSONInt(type, "clipArtType");
    // Only service values 1 to 3 map onto the enumeration; any other number gives ccNonClipArt.
    // For example, 2 gives ccNormal and 7 gives ccNonClipArt.
    A.ClipArtType = clipArt >= ccAmbiguous && clipArt <= ccGood
                        ? static_cast<VUZComputerVisionClipArtType>(clipArt)
                        : ccNonClipArt;
    // Only exactly 1 counts as a line drawing; any other number gives cdNonLineDrawing.
    A.DrawingType =
        TCloudBase::GetJSONInt(type, "lineDrawingType") == 1 ? cdLineDrawing : cdNonLineDrawing;
  }
  // Tags are scored by "confidence", like the captions, while categories use "score".
  ReadScoredNames(Reply, O, "tags", "name", "confidence", *A.Tags(), A.TagScores);
  // Each face object adds one item, even when it lacks age, gender or rectangle. Without
  // "faceRectangle", its Bounds stay all zero.
  ForEachVisionObject(Reply, O, "faces", [&A](const TJSONObject* e) {
    VUZComputerVisionFace& face = *A.Faces()->Add();
    face.Age = TCloudBase::GetJSONInt(e, "age");
    const std::string gender = GetJSONText(e, "gender");
    // The match is exact and case-sensitive, so "male" or an empty gender gives cgUnknown.
    face.Gender = gender == "Male" ? cgMale : gender == "Female" ? cgFemale : cgUnknown;
    if (const TJSONObject* r = GetJSONObjectMember(e, "faceRectangle")) {
      face.Bounds()->Left = TCloudBase::GetJSONInt(r, "left");
      face.Bounds()->Top = TCloudBase::GetJSONInt(r, "top");
      face.Bounds()->Width = TCloudBase::GetJSONInt(r, "width");
      face.Bounds()->Height = TCloudBase::GetJSONInt(r, "height");
    }
  });
  if (const TJSONObject* color = GetJSONObjectMember(O, "color")) {
    VUZComputerVisionColor& c = *A.Colors();
    c.DominantForeground = GetJSONText(color, "dominantColorForeground");
    c.DominantBackground = GetJSONText(color, "dominantColorBackground");
    c.AccentColor = GetJSONText(color, "accentColor");
    const TJSONArray* dominant = GetJSONArrayMember(color, "dominantColors");
    // Array elements that are not strings, and empty strings, are skipped, so DominantColors can
    // be shorter than the reply's array.
    for (int i = 0; i < GetArraySize(dominant); ++i) {
      const auto* s = dynamic_cast<const TJSONString*>(GetArrayItem(dominant, i));
      if (s != nullptr && !s->Value().empty()) c.DominantColors()->Add(s->Value());
    }
  }
}

// An OCR reply holds its "regions", empty for a picture without text.
void ReadVisionOCR(const TRpcReply& Reply, const TJSONObject* O, VUZComputerVisionOCR& ocr) {
  // This check runs without laNoItems, unlike the readers below, so a missing "regions" is not
  // treated as an empty listing.
  ListingItems(Reply, O, "regions");
  // An unknown or missing code gives clUnknown.
  ocr.Language = ComputerVisionLanguage(GetJSONText(O, "language"));
  // Regions, lines and words are read in reply order, each adding one collection item. A box that
  // is missing or not four pieces leaves that item's Bounds at zero.
  ForEachVisionObject(Reply, O, "regions", [&](const TJSONObject* r) {
    VUZComputerVisionRegion& region = *ocr.Regions()->Add();
    ReadBoundingBox(GetJSONText(r, "boundingBox"), *region.Bounds());
    ForEachVisionObject(Reply, r, "lines", [&](const TJSONObject* l) {
      VUZComputerVisionLine& line = *region.Lines()->Add();
      ReadBoundingBox(GetJSONText(l, "boundingBox"), *line.Bounds());
      ForEachVisionObject(Reply, l, "words", [&line](const TJSONObject* w) {
        VUZComputerVisionWord& word = *line.Words()->Add();
        ReadBoundingBox(GetJSONText(w, "boundingBox"), *word.Bounds());
        word.Text = GetJSONText(w, "text");
      });
    });
  });
  // Text gets one entry per line across all regions, in order, with the line's words joined by
  // single spaces. Words "Hello" and "world" give "Hello world", and a line without words gives an
  // empty entry.
  for (const VUZComputerVisionRegion* region : *ocr.Regions())
    for (const VUZComputerVisionLine* line : *region->Lines()) {
      std::string text;
      for (const VUZComputerVisionWord* word : *line->Words()) {
        // An Index() above 0 marks a word after the first in its line's collection, so only the
        // first word gets no leading space.
        if (word->Index() > 0) text += ' ';
        text += word->Text;
      }
      ocr.Text()->Add(text);
    }
}

}  // namespace

const char* CognitiveRegion(VUZCognitiveAppLocation Location) noexcept {
  // Casting to an unsigned index sends a negative value past the table too, so it also falls back.
  // For example, calJapanEast (15) gives "japaneast", and 16 gives "westus".
  const auto index = static_cast<std::size_t>(Location);
  return index < std::size(kCognitiveRegions) ? kCognitiveRegions[index] : kCognitiveRegions[0];
}

VUZComputerVisionLanguage ComputerVisionLanguage(const std::string& Code) noexcept {
  // This is an exact, case-sensitive linear search, and the match position is the enumerator.
  // "zh-Hant" gives clChineseTraditional (2), while "unk" and "EN" give clUnknown.
  for (std::size_t i = 0; i < std::size(kVisionLanguageCodes); ++i)
    if (Code == kVisionLanguageCodes[i]) return static_cast<VUZComputerVisionLanguage>(i);
  return clUnknown;
}

bool IsCognitiveError(const TRpcReply& Reply) {
  // An object is an error only when it carries a non-empty "code" or "message", so an ordinary
  // result object passes.
  if (const TJSONObject* o = Reply.Object())
    return !GetJSONText(o, "code").empty() || !GetJSONText(o, "message").empty();
  // Without an object, only an array counts as a valid reply; an empty or unparsed body is an
  // error.
  return Reply.Array() == nullptr;
}

void VUZCognitiveCloudApp::Assign(const TPersistent* Source) {
  // The base fields are copied first for any source. Location comes only from another
  // VUZCognitiveCloudApp, and copying from itself is skipped.
  TCloudApp::Assign(Source);
  const auto* app = dynamic_cast<const VUZCognitiveCloudApp*>(Source);
  if (app == nullptr || app == this) return;
  Location = app->Location;
}

TRpcReply internal::SendCognitive(TCloudBase& Component, const std::string& Key,
                                  const std::string& Url, const std::string& AFileName,
                                  const std::string& AURL) {
  // IsCognitiveError becomes the client's error rule for whichever request is sent below.
  TRpcClient client(Component, IsCognitiveError);
  client.Header("Ocp-Apim-Subscription-Key", Key);
  // A file name wins: when both AFileName and AURL are given, only the file is sent.
  if (!AFileName.empty()) {
    TRpcUpload upload;
    upload.Url = Url;
    // The core labels the body "application/octet-stream" with its length.
    upload.Command = hcPost;
    upload.FileName = AFileName;
    return client.Upload(std::move(upload));
  }
  // On the address path the service fetches the picture itself, so only {"url": AURL} goes in the
  // body.
  TRpcRequest request("POST", Url);
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = TJSONBody().Add("url", AURL).Text();
  return client.Send(std::move(request));
}

void internal::AcceptCognitiveReply(const TCloudBase& Component, const TRpcReply& Reply) {
  // This is checked first, so a reply cut short is reported as such rather than judged by whatever
  // partial body it holds.
  if (Component.LastRequestError() != 0)
    throw Exception("Reply cut short: " + HttpErrorMessage(Component.LastRequestError()));
  if (!Reply.Success() || IsCognitiveError(Reply)) RaiseListingRefused(Reply);
}

std::string internal::CognitiveAPIBase(VUZCognitiveAppLocation Location,
                                       const std::string& HostSuffix) {
  return std::string("https://") + CognitiveRegion(Location) + "." + HostSuffix + "/";
}

void internal::SetCognitiveDefaults(VUZCognitiveCloudApp& App, const char* DevURL) {
  // Overwrites Location, Service and DevURL; AfterConstruction calls it once, after the base step.
  App.Location = calWestUS;
  App.Service = "Microsoft Cognitive Services";
  App.DevURL = DevURL;
}

// Each result class creates its owned lists, bounds and child collections at construction, so
// these getters do not return null.
VUZComputerVisionColor::VUZComputerVisionColor()
    : FDominantColors(std::make_unique<TStringList>()) {}
VUZComputerVisionColor::~VUZComputerVisionColor() = default;
void VUZComputerVisionColor::SetDominantColors(const TStrings* Value) {
  FDominantColors->Assign(Value);
}

VUZComputerVisionWord::VUZComputerVisionWord()
    : FBounds(std::make_unique<VUZComputerVisionBounds>()) {}
VUZComputerVisionWord::~VUZComputerVisionWord() = default;

VUZComputerVisionLine::VUZComputerVisionLine()
    : FBounds(std::make_unique<VUZComputerVisionBounds>()),
      FWords(std::make_unique<VUZComputerVisionWords>(this)) {}
VUZComputerVisionLine::~VUZComputerVisionLine() = default;

VUZComputerVisionRegion::VUZComputerVisionRegion()
    : FBounds(std::make_unique<VUZComputerVisionBounds>()),
      FLines(std::make_unique<VUZComputerVisionLines>(this)) {}
VUZComputerVisionRegion::~VUZComputerVisionRegion() = default;

VUZComputerVisionOCR::VUZComputerVisionOCR()
    : FRegions(std::make_unique<VUZComputerVisionRegions>(this)),
      FText(std::make_unique<TStringList>()) {}
VUZComputerVisionOCR::~VUZComputerVisionOCR() = default;
void VUZComputerVisionOCR::SetText(const TStrings* Value) {
  FText->Assign(Value);
}

VUZComputerVisionFace::VUZComputerVisionFace()
    : FBounds(std::make_unique<VUZComputerVisionBounds>()) {}
VUZComputerVisionFace::~VUZComputerVisionFace() = default;

VUZComputerVisionAnalysis::VUZComputerVisionAnalysis()
    : FCategories(std::make_unique<TStringList>()),
      FTags(std::make_unique<TStringList>()),
      FDescriptions(std::make_unique<TStringList>()),
      FFaces(std::make_unique<VUZComputerVisionFaces>(this)),
      FColors(std::make_unique<VUZComputerVisionColor>()) {}
VUZComputerVisionAnalysis::~VUZComputerVisionAnalysis() = default;

void VUZComputerVisionAnalysis::SetCategories(const TStrings* Value) {
  FCategories->Assign(Value);
}
void VUZComputerVisionAnalysis::SetTags(const TStrings* Value) {
  FTags->Assign(Value);
}
void VUZComputerVisionAnalysis::SetDescriptions(const TStrings* Value) {
  FDescriptions->Assign(Value);
}
void VUZComputerVisionAnalysis::SetFaces(std::unique_ptr<VUZComputerVisionFaces> Value) {
  // A null Value is ignored so Faces() stays non-null. Otherwise the old collection and its items
  // are freed at once.
  if (Value != nullptr) FFaces = std::move(Value);
}

// Both result objects exist from construction on, so Analysis() and OCR() can be read before any
// request.
TWexCustomMSComputerVision::TWexCustomMSComputerVision(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FAnalysis(std::make_unique<VUZComputerVisionAnalysis>()),
      FOCR(std::make_unique<VUZComputerVisionOCR>()) {}

TWexCustomMSComputerVision::~TWexCustomMSComputerVision() = default;

void TWexCustomMSComputerVision::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // Runs after the base step, on the App that CreateCloudApp made.
  internal::SetCognitiveDefaults(*App(), kVisionDevURL);
}

std::uint32_t TWexCustomMSComputerVision::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(0, 1));
}

std::unique_ptr<TCloudApp> TWexCustomMSComputerVision::CreateCloudApp() {
  return std::make_unique<VUZCognitiveCloudApp>();
}

VUZCognitiveCloudApp* TWexCustomMSComputerVision::App() const noexcept {
  // CreateCloudApp made it.
  return static_cast<VUZCognitiveCloudApp*>(TCloudBaseWin::App());
}

void TWexCustomMSComputerVision::SetApp(const TCloudApp* Value) {
  TCloudBaseWin::SetApp(Value);
}

void TWexCustomMSComputerVision::SetAnalysis(const TPersistent* Value) {
  FAnalysis->Assign(Value);
}

void TWexCustomMSComputerVision::SetOCR(const TPersistent* Value) {
  FOCR->Assign(Value);
}

std::string TWexCustomMSComputerVision::GetAPIBase() const {
  // Reads App()->Location at each call, so a changed region takes effect on the next request.
  return internal::CognitiveAPIBase(App()->Location, HostSuffix);
}

bool TWexCustomMSComputerVision::ProcessFile(const std::string& AFileName,
                                             VUZComputerVisionType ProcessType) {
  return Process(AFileName, std::string(), ProcessType);
}

bool TWexCustomMSComputerVision::ProcessURL(const std::string& AURL,
                                            VUZComputerVisionType ProcessType) {
  return Process(std::string(), AURL, ProcessType);
}

bool TWexCustomMSComputerVision::Process(const std::string& AFileName, const std::string& AURL,
                                         VUZComputerVisionType ProcessType) {
  // Returns false before any request when there is no key or neither a file name nor an address.
  if (App()->Key().empty() || (AFileName.empty() && AURL.empty())) return false;
  const std::string url = GetAPIBase() + (ProcessType == ctAnalysis ? kVisionAnalyze : kVisionOCR);
  // The request is sent once for either type; the reply is checked and read only below.
  const TRpcReply reply = internal::SendCognitive(*this, App()->Key(), url, AFileName, AURL);
  // Read aside: the results change only when the reply was read whole; a failure answers
  // false, the results as they were and the failure in LastError.
  if (ProcessType == ctAnalysis) {
    // The lists of read start empty, but after the copy below read holds the previous scalars and
    // color texts.
    VUZComputerVisionAnalysis read;
    VUZComputerVisionAnalysis& a = *FAnalysis;
    // The values a reply may leave out keep what the last analysis gave them.
    CopyAnalysisValues(read, a);
    if (!ListedWhole([&] {
          internal::AcceptCognitiveReply(*this, reply);
          ReadVisionAnalysis(reply, reply.Object(), read);
        }))
      return false;
    // Only after a whole read are the scalars, each list, the score vectors, the faces and the
    // dominant colors taken from read, so Analysis never mixes two replies.
    CopyAnalysisValues(a, read);
    a.SetCategories(read.Categories());
    a.SetTags(read.Tags());
    a.SetDescriptions(read.Descriptions());
    a.CategoryScores = std::move(read.CategoryScores);
    a.TagScores = std::move(read.TagScores);
    a.DescriptionScores = std::move(read.DescriptionScores);
    // The faces read move into the analysis's own collection, so the Faces() object itself stays
    // the same.
    a.Faces()->RestoreItems(read.Faces()->TakeItems());
    a.Colors()->SetDominantColors(read.Colors()->DominantColors());
    return true;
  }
  // OCR results keep nothing from earlier requests: language, regions and text all come from this
  // reply.
  VUZComputerVisionOCR read;
  if (!ListedWhole([&] {
        internal::AcceptCognitiveReply(*this, reply);
        ReadVisionOCR(reply, reply.Object(), read);
      }))
    return false;
  FOCR->Language = read.Language;
  // As with the faces, the regions move over while FOCR keeps its own Regions collection.
  FOCR->Regions()->RestoreItems(read.Regions()->TakeItems());
  FOCR->SetText(read.Text());
  return true;
}

}  // namespace nephora::mscognitive
