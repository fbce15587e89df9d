// The persistence tests' object family and its registrations.

#include <fstream>
#include <sstream>

#include "PersistenceFixture.h"
#include "persistence/CloudPersistence.h"
#include "platform/objects/GenericsRtti.h"
#include "platform/objects/Resources.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
// Resource module holding SAMPLE_PNG, read by SamplePngBytes.
extern const TResourceModule PersistenceTestResources;
}

namespace nephora::sample {
namespace {

// These registrations run during static initialization; the variables exist only to trigger them.
// Names are listed in enum order, so the text 1 loads as skRound.
[[maybe_unused]] const TTypeInfo* const SampleKindType =
    RegisterEnum<TSampleKind>("TSampleKind", {"skBox", "skRound", "skStar", "skCloud"});

// Registered under a dotted name, yet saved documents carry only the part after the dot as $type,
// e.g. TSampleShape.
[[maybe_unused]] const TClass* const SamplePointClass =
    RegisterClass<TSamplePoint, TCollectionItem>("Unit1.TSamplePoint")
        .Property("X", &TSamplePoint::X)
        .Property("Y", &TSamplePoint::Y);
[[maybe_unused]] const TClass* const SamplePointsClass =
    RegisterClass<TSamplePoints, TCollection>("Unit1.TSamplePoints");
// Registering methods by name lets an event property be written as "ShapeClick" and resolved back
// against the root form.
[[maybe_unused]] const TClass* const SampleFormClass =
    RegisterClass<TSampleForm, TComponent>("Unit1.TSampleForm")
        .Method("ShapeClick", &TSampleForm::ShapeClick)
        .Method("OtherClick", &TSampleForm::OtherClick);

// Declared out of name order: the writer sorts.
[[maybe_unused]] const TClass* const SampleShapeClass =
    RegisterClass<TSampleShape, TPersistent>("Unit1.TSampleShape")
        .Property("Visible", &TSampleShape::Visible)
        .Property("Caption", &TSampleShape::Caption)
        .Property("Color", &TSampleShape::Color)
        .TypeName("TColor")
        .Property("Holes", &TSampleShape::Holes, &TSampleShape::SetHoles)
        .Property("Kind", &TSampleShape::Kind)
        .Property("Lines", &TSampleShape::Lines, &TSampleShape::SetLines)
        .Property("OnClick", &TSampleShape::OnClick)
        .Property("Points", &TSampleShape::Points, &TSampleShape::SetPoints)
        .Property("Ratio", &TSampleShape::Ratio)
        .Property("Target", &TSampleShape::Target);
// TLinkedShape adds Partner to TSampleShape's inherited properties; TChoosyShape adds none.
[[maybe_unused]] const TClass* const LinkedShapeClass =
    RegisterClass<TLinkedShape, TSampleShape>("Unit1.TLinkedShape")
        .Property("Partner", &TLinkedShape::Partner);
[[maybe_unused]] const TClass* const ChoosyShapeClass =
    RegisterClass<TChoosyShape, TSampleShape>("Unit1.TChoosyShape");

// Containers after their element class, whose name is part of theirs.
[[maybe_unused]] const TClass* const SampleShapeListClass =
    generics::RegisterGenericClass<TSampleShapeList>();
[[maybe_unused]] const TClass* const SampleShapeDictionaryClass =
    generics::RegisterGenericClass<TSampleShapeDictionary>();

// TypeName tags the property just before it, and Secret marks Password, which WriteToText's
// AStoreSecrets flag governs. SecretCode has a null getter and only a setter.
[[maybe_unused]] const TClass* const SampleSettingsClass =
    RegisterClass<TSampleSettings, TPersistent>("Unit1.TSampleSettings")
        .Property("Big", &TSampleSettings::Big)
        .Property("Caption", &TSampleSettings::Caption)
        .Property("Color", &TSampleSettings::Color)
        .TypeName("TColor")
        .Property("Count", &TSampleSettings::Count)
        .Property("Flag", &TSampleSettings::Flag)
        .Property("Font", &TSampleSettings::Font, &TSampleSettings::SetFont)
        .Property("Kind", &TSampleSettings::Kind)
        .Property("Kinds", &TSampleSettings::Kinds)
        .Property("Letter", &TSampleSettings::Letter)
        .Property("Library", &TSampleSettings::Library)
        .Property("Lines", &TSampleSettings::Lines, &TSampleSettings::SetLines)
        .Property("Names", &TSampleSettings::Names)
        .Property("NoColor", &TSampleSettings::NoColor)
        .TypeName("TColor")
        .Property("Numbers", &TSampleSettings::Numbers)
        .Property("OnClick", &TSampleSettings::OnClick)
        .Property("Password", &TSampleSettings::Password)
        .Secret()
        .Property("Picture", &TSampleSettings::Picture)
        .Property("PointCount", &TSampleSettings::PointCount)
        .Property("Pointers", &TSampleSettings::Pointers)
        .Property("Points", &TSampleSettings::Points, &TSampleSettings::SetPoints)
        .Property("Ratio", &TSampleSettings::Ratio)
        .Property("SecretCode", nullptr, &TSampleSettings::SetSecretCode)
        .Property("Shade", &TSampleSettings::Shade)
        .TypeName("TAlphaColor")
        .Property("Shapes", &TSampleSettings::Shapes)
        .Property("Stamp", &TSampleSettings::Stamp)
        .TypeName("TDateTime")
        .Property("SystemColor", &TSampleSettings::SystemColor)
        .TypeName("TGraphicsColor")
        .Property("Target", &TSampleSettings::Target)
        .Property("Tint", &TSampleSettings::Tint)
        .TypeName("TAlphaColor")
        .Property("Values", &TSampleSettings::Values);

}  // namespace

// A point source copies X and Y; any other source goes to TCollectionItem::Assign.
void TSamplePoint::Assign(const TPersistent* Source) {
  if (const auto* p = dynamic_cast<const TSamplePoint*>(Source)) {
    X = p->X;
    Y = p->Y;
    return;
  }
  TCollectionItem::Assign(Source);
}

// The owned lists are created here, so Holes(), Lines() and Points() always have an object.
TSampleShape::TSampleShape()
    : FHoles(std::make_unique<TSamplePoints>()),
      FLines(std::make_unique<TStringList>()),
      FPoints(std::make_unique<TSamplePoints>()) {}

TSampleShape::~TSampleShape() = default;

// Copies scalar fields and the event directly, keeps Target as the same pointer, and copies list
// contents into this shape's own lists rather than sharing them.
void TSampleShape::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TSampleShape*>(Source);
  if (s == nullptr) return TPersistent::Assign(Source);
  Caption = s->Caption;
  Color = s->Color;
  Kind = s->Kind;
  OnClick = s->OnClick;
  Ratio = s->Ratio;
  Target = s->Target;
  Visible = s->Visible;
  FHoles->Assign(s->FHoles.get());
  FLines->Assign(s->FLines.get());
  FPoints->Assign(s->FPoints.get());
}

// Leaves Holes and OnClick untouched; the entry test sets OnClick separately.
void TSampleShape::FillExample(TComponent* AButton) {
  Caption = "Box";
  Color = RGB(0xF4, 0x43, 0x36);
  Kind = skStar;
  Lines()->Add("a");
  Lines()->Add("b");
  TSamplePoint* p = Points()->Add();
  p->X = 1;
  p->Y = 2;
  Ratio = 0.5;
  Target = AButton;
  Visible = true;
}

TSampleSettings::TSampleSettings()
    : FFont(std::make_unique<TFont>()),
      FLines(std::make_unique<TStringList>()),
      FPoints(std::make_unique<TSamplePoints>()),
      FNames(std::make_unique<TCloudStringList>()),
      FNumbers(std::make_unique<TCloudIntegerList>()),
      FValues(std::make_unique<TCloudDoubleList>()),
      FShapes(std::make_unique<TSampleShapeList>()),
      FLibrary(std::make_unique<TSampleShapeDictionary>()),
      FPointers(std::make_unique<TList>()),
      FPicture(std::make_unique<TPicture>()) {}

TSampleSettings::~TSampleSettings() = default;

// Snapshots every TCloudPersistence static that the tests change.
TPersistenceSettingsGuard::TPersistenceSettingsGuard()
    : FClassTypeVariable(TCloudPersistence::ClassTypeVariable),
      FIgnoreExceptions(TCloudPersistence::IgnoreExceptions),
      FIOReference(TCloudPersistence::FIOReference),
      FRootObject(TCloudPersistence::FRootObject),
      FExcludeProperties(TCloudPersistence::FExcludeProperties),
      FOnCustomWriteProperty(TCloudPersistence::FOnCustomWriteProperty),
      FOnCustomReadProperty(TCloudPersistence::FOnCustomReadProperty) {}

// Restores in the same set, so hooks and providers from one test never reach the next.
TPersistenceSettingsGuard::~TPersistenceSettingsGuard() {
  TCloudPersistence::ClassTypeVariable = FClassTypeVariable;
  TCloudPersistence::IgnoreExceptions = FIgnoreExceptions;
  TCloudPersistence::FIOReference = FIOReference;
  TCloudPersistence::FRootObject = FRootObject;
  TCloudPersistence::FExcludeProperties = FExcludeProperties;
  TCloudPersistence::FOnCustomWriteProperty = FOnCustomWriteProperty;
  TCloudPersistence::FOnCustomReadProperty = FOnCustomReadProperty;
}

// The inner scope ends the writer before the stream is read, since its text reaches the stream
// only on destruction.
std::string WriteToText(TObject* AObject, bool AStoreSecrets) {
  TMemoryStream stream;
  {
    TCloudWriter writer(stream);
    writer.StoreSecrets = AStoreSecrets;
    writer.Write(AObject);
  }
  std::string text(stream.Memory(), static_cast<std::size_t>(stream.Size()));
  WrittenDocuments().push_back(text);
  return text;
}

// Function-local static, created on first use and shared by every test in the process.
std::vector<std::string>& WrittenDocuments() {
  static std::vector<std::string> documents;
  return documents;
}

// Sets every registered property except Holes and SecretCode. Creates three shapes with new and
// adds them to Shapes and Library, and adds the caller's ALoose to Pointers.
void FillSettings(TSampleSettings& settings, TSampleForm& AForm, TComponent* AButton,
                  TSampleShape* ALoose) {
  settings.Big = std::int64_t{1} << 40;
  settings.Caption = "Caf\xC3\xA9 \"quoted\"";
  settings.Color = RGB(0xF4, 0x43, 0x36);
  settings.Count = -7;
  settings.Flag = true;
  settings.Kind = skStar;
  settings.Kinds = {skBox, skStar};
  settings.Letter = 'Q';
  settings.Password = "hunter2";
  settings.Ratio = 1.0 / 3.0;
  settings.Stamp = 45000.25;
  settings.Target = AButton;
  settings.Tint = 0xFFF44336;
  settings.Shade = 0x80102030;
  settings.Lines()->Add("one");
  settings.Lines()->Add("two");
  TSamplePoint* p = settings.Points()->Add();
  p->X = 3;
  p->Y = 4;
  settings.Names()->Add("x");
  settings.Names()->Add("y");
  settings.Numbers()->Add(1);
  settings.Numbers()->Add(-2);
  settings.Values()->Add(0.25);
  settings.Values()->Add(1e300);
  auto* a = new TSampleShape;
  a->Caption = "A";
  a->Lines()->Add("inside");
  settings.Shapes()->Add(a);
  auto* z = new TSampleShape;
  z->Caption = "Z";
  auto* b = new TSampleShape;
  b->Caption = "B";
  settings.Library()->Add("zulu", z);
  settings.Library()->Add("alpha", b);
  ALoose->Caption = "L";
  settings.Pointers()->Add(ALoose);
  TMemoryStream png;
  const std::string bytes = SamplePngBytes();
  png.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // WriteBuffer leaves the position at the end, so it is reset before the picture reads.
  png.SetPosition(0);
  settings.Picture()->LoadFromStream(png);
  settings.OnClick = TNotifyEvent(&AForm, &TSampleForm::ShapeClick);
}

// Deletes each object in Pointers, then clears the list so it keeps no deleted pointers.
void FreePointers(TSampleSettings& ASettings) {
  for (TObject* item : *ASettings.Pointers()) delete item;
  ASettings.Pointers()->Clear();
}

// Reads from the test data folder and trims trailing CR and LF, so a final newline in the file
// does not fail comparisons.
std::string Golden(const std::string& AName) {
  std::ifstream in(std::string(NEPHORA_TEST_DATA) + "/persistence/" + AName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Sizes the string to the resource and reads it whole.
std::string SamplePngBytes() {
  TResourceStream png(&test::PersistenceTestResources, "SAMPLE_PNG");
  std::string bytes(static_cast<std::size_t>(png.Size()), '\0');
  png.ReadBuffer(bytes.data(), png.Size());
  return bytes;
}

}  // namespace nephora::sample
