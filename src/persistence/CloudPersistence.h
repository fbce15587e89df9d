#pragma once
// Object persistence: objects saved as JSON through their published properties
// (platform/objects/Rtti.h) and loaded back. This header holds the process-wide settings and type
// tests (TCloudPersistence); it includes the interfaces and list classes
// (CloudPersistenceIntf.h) and the object writer (CloudPersistenceWriter.h).
//
// Threads: the settings are process-wide class variables that every save and load reads while
// it runs, and the writer's and reader's setters write them too. Nothing is locked:
// persistence calls belong to one thread at a time.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "persistence/CloudPersistenceIntf.h"
#include "persistence/CloudPersistenceReader.h"
#include "persistence/CloudPersistenceWriter.h"
#include "persistence/CloudTypesObject.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

class TStrings;
class TStream;

/// The layout and appearance properties of visual controls, for applications that build an
/// exclusion list; the library itself does not use it.
inline constexpr std::array<std::string_view, 53> ExcludePropertyList = {"Align",
                                                                         "AllowFocus",
                                                                         "Anchors",
                                                                         "BevelEdges",
                                                                         "BevelInner",
                                                                         "BevelKind",
                                                                         "BevelOuter",
                                                                         "BevelWidth",
                                                                         "BiDiMode",
                                                                         "BitmapContainer",
                                                                         "BorderSpacing",
                                                                         "CanParentFocus",
                                                                         "ClipChildren",
                                                                         "ClipParent",
                                                                         "Constraints",
                                                                         "Ctl3D",
                                                                         "DisableFocusEffect",
                                                                         "DoubleBuffered",
                                                                         "DragCursor",
                                                                         "DragKind",
                                                                         "DragMode",
                                                                         "Enabled",
                                                                         "EnableDragHighLight",
                                                                         "Height",
                                                                         "Hint",
                                                                         "HitTest",
                                                                         "Locked",
                                                                         "Margins",
                                                                         "Name",
                                                                         "Opacity",
                                                                         "Padding",
                                                                         "ParentBiDiMode",
                                                                         "ParentColor",
                                                                         "ParentCtl3D",
                                                                         "ParentDoubleBuffered",
                                                                         "ParentFont",
                                                                         "ParentShowHint",
                                                                         "PopupMenu",
                                                                         "Position",
                                                                         "RotationAngle",
                                                                         "RotationCenter",
                                                                         "Scale",
                                                                         "ShowHint",
                                                                         "Size",
                                                                         "StyleElements",
                                                                         "StyleName",
                                                                         "TabOrder",
                                                                         "TabStop",
                                                                         "Tag",
                                                                         "Touch",
                                                                         "TouchTargetExpansion",
                                                                         "Visible",
                                                                         "Width"};

/// The settings and type tests of the persistence layer.
///
/// The settings are static members that applications set directly (see the threads note
/// above). The type tests are virtual: where one test uses another, it calls it on the object
/// it was called on, so a descendant that overrides one test changes the answers of the tests
/// called through it. The writer and reader call the tests of TCloudPersistence itself
/// (Tests()). The class holds no data; an instance is only the handle of its tests.
class TCloudPersistence : public TObject, public TCloudJSONForwarders<TCloudPersistence> {
 public:
  std::string ClassName() const override { return "TCloudPersistence"; }

  /// Name of the member that carries an object's class name; empty: objects are written and
  /// read without one.
  static inline std::string ClassTypeVariable = "$type";
  /// CreateObject gives nullptr instead of raising for a class that is not registered, does
  /// not descend from the base asked for, or cannot be made.
  static inline bool IgnoreExceptions = false;
  /// The reference and object-factory provider handed to each writer and reader; not owned.
  static inline TObject* FIOReference = nullptr;
  /// Its published methods name event handlers; as a component, it owns the components that
  /// properties name. Not owned.
  static inline TObject* FRootObject = nullptr;
  /// Names of properties that are neither written nor read (ASCII letter case ignored).
  static inline TCloudExcludePropertyListArray FExcludeProperties;
  static inline TCloudWriterCustomWritePropertyEvent FOnCustomWriteProperty;
  static inline TCloudReaderCustomReadPropertyEvent FOnCustomReadProperty;

  /// The tests of this class, as the writer and reader call them.
  static const TCloudPersistence& Tests();

  virtual TTypeKind GetPropInfoType(const TPropInfo* APropInfo) const;
  virtual std::string GetPropInfoName(const TPropInfo* APropInfo) const;
  /// The property has no read accessor.
  virtual bool IsWriteOnly(const TPropInfo* APropInfo) const;
  /// The property has no write accessor.
  virtual bool IsReadOnly(const TPropInfo* APropInfo) const;
  /// The property is of class kind and the object it holds in AObject is nullptr or passes
  /// IsComponent.
  virtual bool IsAssignableProperty(const TObject* AObject, const TPropInfo* APropInfo) const;
  // The type-name tests compare the whole text, letter case counting.
  /// "TAlphaColor", "TColor" or "TGraphicsColor".
  virtual bool IsColor(std::string_view APropertyName) const;
  virtual bool IsStrokeKind(std::string_view APropertyName) const;
  virtual bool IsFillKind(std::string_view APropertyName) const;
  virtual bool IsDate(std::string_view APropertyName) const;
  virtual bool IsDateTime(std::string_view APropertyName) const;
  virtual bool IsTime(std::string_view APropertyName) const;
  /// The item class named in the first generic list class ("TList<...>",
  /// "TObjectList<...>") of AClass's chain that names a registered class: the whole dotted
  /// name tried first, then without its first part, and so on. TObject when none does.
  virtual const TClass* GetGenericListType(const TClass* AClass) const;
  /// The same for the value class (after the first ",") of a generic dictionary class.
  virtual const TClass* GetGenericDictionaryValueType(const TClass* AClass) const;
  /// AClass or an ancestor is a generic list class ("TList<...>" or "TObjectList<...>",
  /// letter case counting) that holds AType: any type for an empty AType; otherwise the
  /// element type the class registered ("String", "Integer", "Double", letter case ignored;
  /// a list of objects never matches a type word), or, for a class registered without one,
  /// AType occurring in its name, letter case ignored.
  virtual bool IsGenericList(const TClass* AClass, std::string_view AType) const;
  /// AClass or an ancestor is named "TDictionary<...>" or "TObjectDictionary<...>".
  virtual bool IsGenericDictionary(const TClass* AClass) const;
  virtual bool IsCollection(const TClass* AClass) const;
  /// "TComponent" or "TCloudCustomComponent".
  virtual bool IsComponent(const TClass* AClass) const;
  virtual bool IsControl(const TClass* AClass) const;
  /// The untyped pointer list "TList".
  virtual bool IsList(const TClass* AClass) const;
  /// AClass or one of its ancestors is named (letter case counting) as one of
  /// AClassParentList; false for nullptr.
  virtual bool IsDescendingClass(const TClass* AClass,
                                 std::span<const std::string_view> AClassParentList) const;
  /// "TBitmap", "TPicture" or "TCloudBitmap".
  virtual bool IsBitmap(const TClass* AClass) const;
  virtual bool IsStrings(const TClass* AClass) const;

  /// A new object of the class registered under AClassName, which must descend from
  /// BaseClass when that is given, made by its registered factory (a component without an
  /// owner, a collection item outside any collection). Raises ECloudReaderException
  /// "Type \"<name>\" not found", "Type \"<name>\" does not inherit from <base>" or
  /// "Type \"<name>\" cannot be created" (an abstract class); with IgnoreExceptions set it
  /// gives nullptr instead.
  static std::unique_ptr<TObject> CreateObject(std::string_view AClassName,
                                               const TClass* BaseClass);
  /// Appends to AValues the value names of an enumeration property's type, or of the element
  /// enumeration of a set property; nothing for a property of another kind.
  static void GetEnumValues(TStrings& AValues, const TPropInfo* APropInfo);
  static std::string GetPropInfoTypeName(const TPropInfo* APropInfo);
  /// The type of an enumeration property (Boolean's for a Boolean); nullptr for other kinds.
  static const TTypeInfo* GetPropInfoDataTypeInfo(const TPropInfo* APropInfo);
  /// The declared class of a class-kind property; nullptr for other kinds.
  static const TClass* GetPropInfoDataTypeInfoClassType(const TPropInfo* APropInfo);
  /// The name of value AValue of an enumeration type; empty when out of range.
  static std::string GetEnumName(const TTypeInfo* ATypeInfo, int AValue);

  // Entry points. Each reads the settings above while it runs.

  /// Reads AObject from the JSON of the whole stream (it is rewound first), with
  /// FIOReference and FRootObject as the reader's provider and root, and FOnCustomReadProperty
  /// as its hook. References are left unresolved.
  static void LoadSettingsFromStream(TObject* AObject, TStream& AStream);
  /// Reads the whole file and loads AObject from it; the platform's file errors pass on.
  static void LoadSettingsFromFile(TObject* AObject, const std::string& AFileName);
  /// Writes AObject as JSON at the stream's position (the stream is not rewound), with
  /// FIOReference, FRootObject and FOnCustomWriteProperty. When writing fails, the text
  /// written so far is in the stream.
  static void SaveSettingsToStream(TObject* AObject, TStream& AStream);
  /// Writes AObject into a new file or in place of an existing one; the file is written
  /// whole or not at all (a temporary file renamed), so a failure leaves it as it was.
  static void SaveSettingsToFile(TObject* AObject, const std::string& AFileName);
  /// The reader's and writer's hooks: each calls the process-wide hook when one is assigned.
  static void DoCustomReadProperty(TObject* AObject, const std::string& APropertyName,
                                   TTypeKind APropertyKind, TCloudJSONReader& AReader,
                                   bool& ACanRead);
  static void DoCustomWriteProperty(TObject* AObject, const std::string& APropertyName,
                                    TTypeKind APropertyKind, TCloudJSONWriter& AWriter,
                                    bool& ACanWrite);
};

/// Objects to and from JSON text. The text is UTF-8 (the writer's output is ASCII; strings
/// read back keep their characters).
class TCloudObjectPersistence : public TObject,
                                public TCloudJSONForwarders<TCloudObjectPersistence> {
 public:
  std::string ClassName() const override { return "TCloudObjectPersistence"; }
  static std::string SaveObjectToString(TObject* AObject);
  static void LoadObjectFromString(TObject* AObject, std::string_view AString);
};

}  // namespace nephora
