#pragma once
// The object family the persistence tests write and read: a shape with the members of the
// documented example, a shape that also names a partner, a settings object with a property of
// every kind the writer knows, and a root component that owns "Button1" and publishes the
// handler the events are bound to. Registered in persistence_fixture.cpp ("Unit1.TName").

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "persistence/CloudPersistence.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Generics.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora::sample {

enum TSampleKind { skBox, skRound, skStar, skCloud };
using TSampleKinds = TSet<TSampleKind>;

class TSamplePoint : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TSamplePoint"; }
  int X = 0;
  int Y = 0;
  void Assign(const TPersistent* Source) override;
};

class TSamplePoints : public TCollectionOf<TSamplePoint> {
 public:
  std::string ClassName() const override { return "TSamplePoints"; }
};

/// The root component: owns the components that properties name and publishes ShapeClick.
class TSampleForm : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TSampleForm"; }
  void ShapeClick(TObject* Sender) { LastSender = Sender; }
  void OtherClick(TObject* Sender) { LastSender = Sender; }
  TObject* LastSender = nullptr;
};

class TSampleShape : public TPersistent {
 public:
  TSampleShape();
  ~TSampleShape() override;
  std::string ClassName() const override { return "TSampleShape"; }

  std::string Caption;
  TColor Color = clBlack;
  TSampleKind Kind = skBox;
  TNotifyEvent OnClick;
  double Ratio = 0;
  TComponent* Target = nullptr;
  bool Visible = false;

  TSamplePoints* Holes() const noexcept { return FHoles.get(); }
  void SetHoles(const TSamplePoints* Value) { FHoles->Assign(Value); }
  TStringList* Lines() const noexcept { return FLines.get(); }
  void SetLines(const TStringList* Value) { FLines->Assign(Value); }
  TSamplePoints* Points() const noexcept { return FPoints.get(); }
  void SetPoints(const TSamplePoints* Value) { FPoints->Assign(Value); }

  void Assign(const TPersistent* Source) override;

  /// Fills in the values of the documented example (Target: Button1 of Form).
  void FillExample(TComponent* AButton);

 private:
  std::unique_ptr<TSamplePoints> FHoles;
  std::unique_ptr<TStringList> FLines;
  std::unique_ptr<TSamplePoints> FPoints;
};

/// A shape that also refers to another shape (not owned).
class TLinkedShape : public TSampleShape {
 public:
  std::string ClassName() const override { return "TLinkedShape"; }
  TSampleShape* Partner = nullptr;
};

/// A shape that answers for its own properties (ICloudPersistence).
class TChoosyShape : public TSampleShape, public ICloudPersistence {
 public:
  std::string ClassName() const override { return "TChoosyShape"; }
  bool CanWriteProperty(TObject*, const std::string& APropertyName, TTypeKind) override {
    return APropertyName != "Ratio";
  }
  bool CanReadProperty(TObject*, const std::string& APropertyName, TTypeKind) override {
    return APropertyName != "Ratio";
  }
};

using TSampleShapeList = generics::TObjectList<TSampleShape>;
using TSampleShapeDictionary = generics::TObjectDictionary<std::string, TSampleShape>;

/// One property of every kind the writer knows.
class TSampleSettings : public TPersistent {
 public:
  TSampleSettings();
  ~TSampleSettings() override;
  std::string ClassName() const override { return "TSampleSettings"; }

  std::int64_t Big = 0;
  std::string Caption;
  TColor Color = clBlack;
  int Count = 0;
  bool Flag = false;
  TSampleKind Kind = skBox;
  TSampleKinds Kinds;
  char Letter = ' ';
  TColor NoColor = -1;
  TNotifyEvent OnClick;
  std::string Password;
  double Ratio = 0;
  TDateTime Stamp = 0;
  TColor SystemColor = clBtnFace;
  TComponent* Target = nullptr;
  TAlphaColor Tint = 0;
  TAlphaColor Shade = 0;

  TFont* Font() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  TStringList* Lines() const noexcept { return FLines.get(); }
  void SetLines(const TStringList* Value) { FLines->Assign(Value); }
  TSamplePoints* Points() const noexcept { return FPoints.get(); }
  void SetPoints(const TSamplePoints* Value) { FPoints->Assign(Value); }
  TCloudStringList* Names() const noexcept { return FNames.get(); }
  TCloudIntegerList* Numbers() const noexcept { return FNumbers.get(); }
  TCloudDoubleList* Values() const noexcept { return FValues.get(); }
  TSampleShapeList* Shapes() const noexcept { return FShapes.get(); }
  TSampleShapeDictionary* Library() const noexcept { return FLibrary.get(); }
  /// A pointer list; holds shapes that Shapes owns, or that a test owns.
  TList* Pointers() const noexcept { return FPointers.get(); }
  TPicture* Picture() const noexcept { return FPicture.get(); }
  /// Read-only: the number of points.
  int PointCount() const noexcept { return FPoints->Count(); }
  /// Write-only.
  void SetSecretCode(int Value) noexcept { SecretCode = Value; }
  int SecretCode = 0;

 private:
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TStringList> FLines;
  std::unique_ptr<TSamplePoints> FPoints;
  std::unique_ptr<TCloudStringList> FNames;
  std::unique_ptr<TCloudIntegerList> FNumbers;
  std::unique_ptr<TCloudDoubleList> FValues;
  std::unique_ptr<TSampleShapeList> FShapes;
  std::unique_ptr<TSampleShapeDictionary> FLibrary;
  std::unique_ptr<TList> FPointers;
  std::unique_ptr<TPicture> FPicture;
};

/// Puts the persistence layer's process-wide settings back when it goes out of scope.
class TPersistenceSettingsGuard {
 public:
  TPersistenceSettingsGuard();
  ~TPersistenceSettingsGuard();
  TPersistenceSettingsGuard(const TPersistenceSettingsGuard&) = delete;
  TPersistenceSettingsGuard& operator=(const TPersistenceSettingsGuard&) = delete;

 private:
  std::string FClassTypeVariable;
  bool FIgnoreExceptions;
  TObject* FIOReference;
  TObject* FRootObject;
  TCloudExcludePropertyListArray FExcludeProperties;
  TCloudWriterCustomWritePropertyEvent FOnCustomWriteProperty;
  TCloudReaderCustomReadPropertyEvent FOnCustomReadProperty;
};

/// A root component that owns "Button1"; the process-wide settings are put back after the
/// test.
struct TRootFixture : ::testing::Test {
  TPersistenceSettingsGuard Settings;
  std::unique_ptr<TSampleForm> Form = MakeComponent<TSampleForm>();
  TComponent* Button = CreateComponent<TComponent>(Form.get());
  TRootFixture() { Button->SetName("Button1"); }
};

/// The text a writer leaves in its stream for AObject; also kept in WrittenDocuments.
std::string WriteToText(TObject* AObject, bool AStoreSecrets = false);
/// Every document the tests wrote, which python3's json module checks at the end.
std::vector<std::string>& WrittenDocuments();

/// Fills every property of ASettings (Target: AButton; OnClick: AForm's ShapeClick; Pointers:
/// ALoose, which the caller owns).
void FillSettings(TSampleSettings& ASettings, TSampleForm& AForm, TComponent* AButton,
                  TSampleShape* ALoose);
/// Frees the objects ASettings.Pointers() holds (a reader made them) and empties it.
void FreePointers(TSampleSettings& ASettings);

/// The text of tests/data/persistence/AName without its final line break.
std::string Golden(const std::string& AName);

/// A small PNG picture's bytes (from the test resources).
std::string SamplePngBytes();

}  // namespace nephora::sample
