#pragma once
// The object persistence layer's exception class, hook types, the interfaces through which
// application classes take part in saving and loading, and the list classes whose forms the
// writer and reader know (module CloudPersistence; include persistence/CloudPersistence.h).
//
// The interfaces are abstract classes. The writer and reader ask an object for one with
// dynamic_cast and use it only when the object's class derives from it; no class of the
// library implements them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Generics.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

class TCloudJSONWriter;
class TCloudJSONReader;

/// The exception class of the persistence layer: a class that is not registered or does not
/// fit, a missing class member, a value a property cannot take.
class ECloudReaderException : public Exception {
 public:
  using Exception::Exception;
};

/// Names of published properties that are neither written nor read.
using TCloudExcludePropertyListArray = std::vector<std::string>;

/// Called for each property before the writer writes it (AObject, the property's name and
/// kind, the JSON writer, ACanWrite). Clearing ACanWrite keeps the writer from writing the
/// property; the hook may then write a member of its own (its name, then its value).
using TCloudWriterCustomWritePropertyEvent =
    TEvent<TObject*, const std::string&, TTypeKind, TCloudJSONWriter&, bool&>;
/// May change whether an object property counts as assignable (AObject, the property's name,
/// AIsAssignable): an assignable property is written and read as a component name.
using TCloudWriterCustomIsAssignablePropertyEvent = TEvent<TObject*, const std::string&, bool&>;
/// Called for each member whose property is read (AObject, the property's name and kind, the
/// JSON reader, ACanRead). Clearing ACanRead keeps the reader from reading it: the hook must
/// then consume the member's value itself.
using TCloudReaderCustomReadPropertyEvent =
    TEvent<TObject*, const std::string&, TTypeKind, TCloudJSONReader&, bool&>;

/// An object that chooses which of its own properties are written and read. Its answers
/// replace the exclusion list for it.
class ICloudPersistence {
 public:
  static constexpr std::string_view IID = "{363F04AF-B8A7-4C47-A2D6-8ED9C44CEFF6}";
  virtual ~ICloudPersistence() = default;
  /// True: the property is written.
  virtual bool CanWriteProperty(TObject* AObject, const std::string& APropertyName,
                                TTypeKind APropertyKind) = 0;
  /// True: the member is read; false: its value is skipped.
  virtual bool CanReadProperty(TObject* AObject, const std::string& APropertyName,
                               TTypeKind APropertyKind) = 0;
};

/// A list, collection or dictionary that names the class of the elements read into it.
class ICloudBaseListIO {
 public:
  static constexpr std::string_view IID = "{FAB1D21E-D798-4CE0-B17B-9D75E4456AB4}";
  virtual ~ICloudBaseListIO() = default;
  /// The base class of each element's new object.
  virtual const TClass* GetItemClass() = 0;
};

/// A provider (IOReference) that makes the objects the reader needs.
class ICloudBasePersistenceIO {
 public:
  static constexpr std::string_view IID = "{91DEAFC3-8932-45F4-A3ED-5AAA0C0E9250}";
  virtual ~ICloudBasePersistenceIO() = default;
  /// A new object of class AClassName, which must descend from ABaseClass; nullptr lets the
  /// persistence layer make it from the class registry.
  virtual std::unique_ptr<TObject> CreateObjectByName(const std::string& AClassName,
                                                      const TClass* ABaseClass) = 0;
};

/// A collection that makes its own items for the objects read into it.
class ICloudBaseCollectionIO {
 public:
  static constexpr std::string_view IID = "{90FDF257-7362-411D-B7F6-E2BEE2265016}";
  virtual ~ICloudBaseCollectionIO() = default;
  /// A new item of the collection; it then copies AObject by its Assign.
  virtual TPersistent* AddCollectionItem(TObject* AObject) = 0;
};

/// A provider (IOReference) that also stores shared objects as reference identifiers and
/// finds them again.
class ICloudPersistenceIO : public ICloudBasePersistenceIO {
 public:
  static constexpr std::string_view IID = "{11B625F8-447A-4AE5-BB88-5ECDEA979AF7}";
  /// True: objects of AClass are written as the identifier GetObjectReference gives, and
  /// properties of that declared class are read as identifiers.
  virtual bool IsReferenceClass(const TClass* AClass) = 0;
  virtual std::string GetObjectReference(TObject* AObject) = 0;
  /// The object of an identifier, or nullptr.
  virtual TObject* FindObjectByReference(const std::string& AId) = 0;
  /// Told just before the reader appends a newly read object to a generic object list or a
  /// pointer list.
  virtual void ObjectAddedToList(TObject* AObject, TObject* AList) = 0;
};

/// What the object writer and reader share: the reference provider, the root object and the
/// exclusion list. Each setter also sets TCloudPersistence's setting of the same name. None
/// of the objects is owned.
class TCloudPersistenceLinks {
 public:
  TObject* IOReference() const noexcept { return FIOReference; }
  void SetIOReference(TObject* Value);
  TObject* RootObject() const noexcept { return FRootObject; }
  void SetRootObject(TObject* Value);
  const TCloudExcludePropertyListArray& ExcludeProperties() const noexcept {
    return FExcludeProperties;
  }
  void SetExcludeProperties(const TCloudExcludePropertyListArray& Value);

 protected:
  TCloudPersistenceLinks() = default;
  ~TCloudPersistenceLinks() = default;

  TObject* FIOReference = nullptr;
  TObject* FRootObject = nullptr;
  TCloudExcludePropertyListArray FExcludeProperties;
};

/// Objects by name. Unlike the platform's plain dictionary it frees its objects, so that the
/// objects the reader makes for it have an owner.
class TCloudObjectDictionary : public generics::TObjectDictionary<std::string, TObject> {
 public:
  std::string ClassName() const override { return "TCloudObjectDictionary"; }
};

/// Objects, freed by the list unless OwnsObjects is cleared.
class TCloudObjectList : public generics::TObjectList<TObject> {
 public:
  using TObjectList::TObjectList;
  std::string ClassName() const override { return "TCloudObjectList"; }
};

class TCloudStringList : public generics::TList<std::string> {
 public:
  std::string ClassName() const override { return "TCloudStringList"; }
};

class TCloudIntegerList : public generics::TList<std::int32_t> {
 public:
  std::string ClassName() const override { return "TCloudIntegerList"; }
};

class TCloudDoubleList : public generics::TList<double> {
 public:
  std::string ClassName() const override { return "TCloudDoubleList"; }
};

}  // namespace nephora
