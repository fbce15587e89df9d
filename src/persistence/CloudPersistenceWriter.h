#pragma once
// The object writer of the persistence layer (module CloudPersistence; include
// persistence/CloudPersistence.h).

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/CloudPersistenceIntf.h"
#include "persistence/CloudTypesObject.h"

namespace nephora {

class TStream;
class TStrings;
class TCollection;
class TCloudJSONWriter;

/// Writes one object graph as one compact JSON document: each object as an object whose
/// first member (named TCloudPersistence::ClassTypeVariable, unless that is empty) holds its
/// class name and whose other members are its published properties, sorted by name (ASCII
/// letter case ignored, then counting). Lists, collections, string lists, dictionaries and
/// pictures have forms of their own; components a property merely refers to are written by
/// name; objects the IOReference provider shares are written as its identifiers. Numbers are
/// written with 15 significant digits, cut toward zero where rounding would pass the largest
/// value of the property's type (a double or a single), so that every text reads back; a
/// character of 0x80 or more is written as the character of that code (U+0080 to U+00FF).
///
/// Properties marked secret (Secret() in platform/objects/Rtti.h: application secrets, passwords,
/// token texts) are left out unless StoreSecrets is set. The exclusion list and the root
/// object for event handlers are read from TCloudPersistence's settings, the provider from
/// IOReference.
///
/// A writer serves one document: Write once, then destroy it; nothing reaches the stream
/// before that, and then everything written, also after an error. The stream is not owned and
/// must outlive the writer. One thread at a time (CloudPersistence.h).
class TCloudWriter : public TObject,
                     public TCloudPersistenceLinks,
                     public TCloudJSONForwarders<TCloudWriter> {
 public:
  explicit TCloudWriter(TStream& AStream);
  ~TCloudWriter() override;
  TCloudWriter(const TCloudWriter&) = delete;
  TCloudWriter& operator=(const TCloudWriter&) = delete;

  std::string ClassName() const override { return "TCloudWriter"; }

  TCloudJSONWriter& JSONWriter() const noexcept { return *FWriter; }

  TCloudWriterCustomWritePropertyEvent OnCustomWriteProperty;
  TCloudWriterCustomIsAssignablePropertyEvent OnCustomIsAssignableProperty;
  /// Write the properties marked secret too (false unless set).
  bool StoreSecrets = false;

  /// Writes AObject as the whole document. A nil object, a picture or an object written by
  /// reference has no object form and is refused by the JSON writer
  /// (EObjectOrArrayExpected).
  void Write(TObject* AObject);
  /// Writes a document holding one object with one member AName whose value is the array of
  /// AArray's objects, each in the object form.
  void WriteArray(std::string_view AName, std::span<TObject* const> AArray);

 protected:
  /// Any value: by the kind of object (null for nil).
  void WriteObject(TObject* AObject);
  /// The object form; null for nil.
  void WriteSingleObject(TObject* AObject);
  void WriteProperties(TObject* AObject);
  void WriteProperty(TObject* AObject, const TPropInfo* APropInfo);
  void WritePropInfoValue(TObject* AObject, const TPropInfo* APropInfo);
  void WriteList(const TList& AList);
  void WriteCollection(const TCollection& ACollection);
  void WriteStrings(const TStrings& AStrings);
  /// A picture (TPicture and descendants) or a graphic (TGraphic and descendants) as the
  /// hexadecimal text of its bytes; "" when empty.
  void WriteBitmap(TObject* ABitmap);
  void WriteGenericStringList(const generics::TList<std::string>& AList);
  void WriteGenericIntegerList(const generics::TList<std::int32_t>& AList);
  void WriteGenericDoubleList(const generics::TList<double>& AList);
  void WriteGenericObjectList(const generics::IObjectListAccess& AList);
  void WriteGenericDictionary(const generics::IObjectDictionaryAccess& ADictionary);

 private:
  const std::vector<const TPropInfo*>& SortedProperties(const TClass* AClass);

  std::unique_ptr<TCloudJSONWriter> FWriter;
  std::map<const TClass*, std::vector<const TPropInfo*>> FProperties;
};

}  // namespace nephora
