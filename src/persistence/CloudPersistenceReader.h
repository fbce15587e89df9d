#pragma once
// The object reader of the persistence layer (module CloudPersistence; include
// persistence/CloudPersistence.h).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/CloudPersistenceIntf.h"
#include "persistence/CloudTypesObject.h"

namespace nephora {

class TStream;
class TStrings;
class TCollection;
class TCloudJSONReader;

/// One reference identifier met while reading: the property Prop of Instance is to be set to
/// the object the reference provider finds for Id (TCloudReader::SolveReferences).
class TCloudObjectReference : public TObject, public TCloudJSONForwarders<TCloudObjectReference> {
 public:
  TCloudObjectReference(TObject* AInstance, const TPropInfo* AProp, std::string AId)
      : Instance(AInstance), Prop(AProp), Id(std::move(AId)) {}
  std::string ClassName() const override { return "TCloudObjectReference"; }

  /// The object whose property is set; nullptr once the reader has freed that object
  /// (a reference that is then dropped).
  TObject* Instance;
  const TPropInfo* Prop;
  std::string Id;
};

/// The objects ReadArray makes; the caller owns them.
using TCloudObjectArray = std::vector<std::unique_ptr<TObject>>;

/// Reads a JSON document in the writer's form back into objects: into an object the caller
/// has (Read(AObject)), or into new objects made by the class names the document holds
/// (Read(AClass), ReadArray). Members are matched to published properties by name (ASCII
/// letter case ignored) and in any order; unknown members are skipped. Lists, collections,
/// string lists, dictionaries and pictures that a property holds are filled in place; a
/// component is looked up by name among those RootObject owns; reference identifiers are
/// collected and set by SolveReferences.
///
/// New objects are made by the IOReference provider when it offers ICloudBasePersistenceIO,
/// else from the class registry (TCloudPersistence::CreateObject); either way an object
/// outside the required base class is refused (nil with TCloudPersistence::IgnoreExceptions).
/// Objects made for an owning container (TObjectList, TObjectDictionary, a collection) belong
/// to it; objects made for a pointer list (TList) or a non-owning generic list belong to
/// whoever owns that list's content.
///
/// The exclusion list and the root object for event handlers come from TCloudPersistence's
/// settings; the reference provider and the root component for component names from this
/// reader's own fields. A reader serves one document: Read or ReadArray once, optionally
/// SolveReferences while the objects read still live, then destroy it. The whole stream is
/// copied (from its position) when the reader is made. One thread at a time
/// (CloudPersistence.h).
class TCloudReader : public TObject,
                     public TCloudPersistenceLinks,
                     public TCloudJSONForwarders<TCloudReader> {
 public:
  explicit TCloudReader(TStream& AStream);
  ~TCloudReader() override;
  TCloudReader(const TCloudReader&) = delete;
  TCloudReader& operator=(const TCloudReader&) = delete;

  std::string ClassName() const override { return "TCloudReader"; }

  TCloudJSONReader& JSONReader() const noexcept { return *FReader; }

  TCloudReaderCustomReadPropertyEvent OnCustomReadProperty;
  TCloudWriterCustomIsAssignablePropertyEvent OnCustomIsAssignableProperty;

  /// Reads a document that is one object into a new object of the class it names, which must
  /// descend from AClass (nullptr: any class). nullptr when IgnoreExceptions let the class go.
  std::unique_ptr<TObject> Read(const TClass* AClass);
  /// Reads the whole document into AObject by its kind (a list, collection, ... or an object).
  void Read(TObject* AObject);
  /// Reads a document that is one object and makes a new object for each element of the array
  /// its member AName holds (elements of classes IgnoreExceptions lets go are left out).
  TCloudObjectArray ReadArray(std::string_view AName);
  /// Sets each recorded reference property to the object the provider finds for its
  /// identifier (nullptr when it finds none); a found object of a class the property cannot
  /// hold leaves the property as it is. Calling it again repeats the work.
  void SolveReferences();

  /// The references recorded so far, in the order met.
  const std::vector<std::unique_ptr<TCloudObjectReference>>& References() const noexcept {
    return FReferences;
  }

 protected:
  /// Any value into an existing object, by its kind; nullptr reads null.
  void ReadObject(TObject* AObject);
  /// Raises the JSON reader's EMultipleRootNotAllowed when text follows the root value.
  void ReadEndOfDocument();
  /// The object form into an existing object (its class stays).
  void ReadSingleObject(TObject* AObject);
  /// The object form as a new object of the class the document names, descending from
  /// ABaseClass.
  std::unique_ptr<TObject> ReadSingleObject(const TClass* ABaseClass);
  void ReadExistingObject(TObject* AObject);
  void ReadProperties(TObject* AObject);
  void ReadProperty(TObject* AObject, const TPropInfo* APropInfo);
  void ReadPropInfoValue(TObject* AObject, const TPropInfo* APropInfo);
  void ReadList(TList& AList);
  void ReadCollection(TCollection& ACollection);
  void ReadStrings(TStrings& AStrings);
  void ReadBitmap(TObject* ABitmap);
  void ReadGenericStringList(generics::TList<std::string>& AList);
  void ReadGenericIntegerList(generics::TList<std::int32_t>& AList);
  void ReadGenericDoubleList(generics::TList<double>& AList);
  void ReadGenericObjectList(generics::IObjectListAccess& AList, TObject* AListObject);
  void ReadGenericDictionary(generics::IObjectDictionaryAccess& ADictionary,
                             TObject* ADictionaryObject);

 private:
  /// Reads AObject's value in the form its class AClass (declared or actual) gives when that
  /// is a container or picture form; false, with nothing read, for the object form.
  bool ReadContainer(TObject* AObject, const TClass* AClass);
  /// Reads an array of objects in the new-object form (base AItemClass) for a list or a
  /// collection: an empty array calls AClear; nulls, and elements IgnoreExceptions lets go,
  /// are skipped; the first object read calls AClear, then each goes to AAdd.
  void ReadObjectElements(const TClass* AItemClass, const std::function<void()>& AClear,
                          const std::function<void(std::unique_ptr<TObject>)>& AAdd);
  void CheckClassMember(std::string& AClassName);
  /// Drops the references recorded inside an object this reader made and is about to free.
  void DiscardReferences(const TObject* AObject);
  /// The same for the objects a container holds, before it is cleared.
  void DiscardReferences(const std::vector<TObject*>& AObjects);

  std::unique_ptr<TCloudJSONReader> FReader;
  std::vector<std::unique_ptr<TCloudObjectReference>> FReferences;
  // Objects this reader made, with the range of FReferences recorded while they were read.
  std::map<const TObject*, std::pair<std::size_t, std::size_t>> FMade;
};

}  // namespace nephora
