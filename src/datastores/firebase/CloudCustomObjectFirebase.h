#pragma once
// The database client extended to store application objects: an object of a class derived
// from TFirebaseObject is one record of the current table, keyed by its ID, written by the
// object-persistence layer from its published properties with its class name under the
// class key "%type"; reading turns such records back into objects of registered classes.
//
// Each save and load sets the persistence layer's class key to "%type" for its own duration
// only and puts the previous key back, so documents saved elsewhere keep theirs. Records are
// loaded without a root object: stored data binds no event handler.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "datastores/CloudQueryLimits.h"
#include "datastores/firebase/CloudCustomFirebase.h"

namespace nephora {
class TJSONObject;
class TMemoryStream;
}  // namespace nephora

namespace nephora::firebase {

/// The base of the classes whose objects the object database stores. Register descendants
/// with the class registry (platform/objects/Rtti.h) so that records find their class by name.
class TFirebaseObject : public TPersistent {
 public:
  TFirebaseObject() = default;
  std::string ClassName() const override { return "TFirebaseObject"; }

  /// The record's key; empty until the object is first stored.
  std::string ID;

  /// Copies ID from another TFirebaseObject.
  void Assign(const TPersistent* Source) override;
};

/// A list of objects that it owns.
class TFirebaseObjectList : public generics::TObjectList<TFirebaseObject> {
 public:
  std::string ClassName() const override { return "TFirebaseObjectList"; }
};

/// Writes a record (ID and its JSON text) and answers the service's reply text.
using TWexCustomObjectFirebaseMethod =
    std::function<std::string(const std::string& ID, const std::string& Data)>;

/// The whole content of Stream (from its first byte, whatever its position) as two
/// upper-case hexadecimal digits per byte.
std::string StreamToHex(TMemoryStream& Stream);
/// A new stream (at position 0) of the bytes of the digit pairs of Text (either case); a
/// final odd digit is ignored. Raises EConvertError for a pair that is not hexadecimal.
std::unique_ptr<TMemoryStream> HexToStream(const std::string& Text);

/// The object database. Every operation works on the client's DatabaseName and TableName. A
/// list read holds at most MaxQueryRows records (TQueryLimits): a reply with more raises
/// EListingError naming the limit and adds nothing to the list. A list read adds its objects
/// only once every record was read.
class TWexCustomObjectFirebase : public TWexCustomFirebase, public TQueryLimits {
 public:
  explicit TWexCustomObjectFirebase(TComponent* AOwner);
  ~TWexCustomObjectFirebase() override;
  std::string ClassName() const override { return "TWexCustomObjectFirebase"; }

  /// Stores AObject through Insert (an empty ID first gets a new braced GUID); false for
  /// nullptr or a reply that is an error.
  bool InsertObject(TFirebaseObject* AObject);
  /// The same through Update.
  bool WriteObject(TFirebaseObject* AObject);
  /// InsertObject / WriteObject of every object, all attempted; true when AList exists and
  /// every object was stored.
  bool InsertList(TFirebaseObjectList* AList);
  bool WriteList(TFirebaseObjectList* AList);

  /// The record ID as a new object of the class it names; nullptr when there is none.
  std::unique_ptr<TFirebaseObject> ReadObject(const std::string& ID);
  /// Loads record ID into AObject (the record's class is not consulted); false for nullptr,
  /// an error reply, "null" or an empty reply.
  bool ReadObject(const std::string& ID, TFirebaseObject* AObject);
  /// Deletes record ID, or AObject's record; false for nullptr.
  bool DeleteObject(const std::string& ID);
  bool DeleteObject(TFirebaseObject* AObject);
  /// DeleteObject of every object's ID, all attempted.
  bool DeleteList(TFirebaseObjectList* AList);

  /// The objects of the whole table; empty when the reply is an error.
  std::unique_ptr<TFirebaseObjectList> ReadList();
  /// Appends the objects of the whole table to AList (not emptied first): false for
  /// nullptr, "null" or an empty reply (an empty table); raises Exception "Error:
  /// Unauthorized or incorrect database used" for an error reply, and EListingError (not a
  /// listing) for a reply that is no JSON object or an empty one, with AList as it was.
  bool ReadList(TFirebaseObjectList* AList);

  // The client's queries (TWexCustomFirebase::Query), their records as objects, appended to
  // AList (the function forms: to a new list). A query no record matches answers "{}" and
  // adds none; a reply that is no JSON object raises EListingError (not a listing) with AList
  // as it was.

  std::unique_ptr<TFirebaseObjectList> QueryList(const std::string& PropertyName,
                                                 const std::string& KeyWord);
  std::unique_ptr<TFirebaseObjectList> QueryList(const std::string& PropertyName,
                                                 const char* KeyWord) {
    return QueryList(PropertyName, std::string(KeyWord));
  }
  std::unique_ptr<TFirebaseObjectList> QueryList(const std::string& PropertyName, bool KeyWord);
  std::unique_ptr<TFirebaseObjectList> QueryList(const std::string& PropertyName,
                                                 double KeyValue);
  std::unique_ptr<TFirebaseObjectList> QueryList(const std::string& PropertyName,
                                                 const std::string& StartAt,
                                                 const std::string& EndAt);
  std::unique_ptr<TFirebaseObjectList> QueryList(const std::string& PropertyName,
                                                 double MinValue, double MaxValue);
  void QueryList(const std::string& PropertyName, const std::string& KeyWord,
                 TFirebaseObjectList* AList);
  void QueryList(const std::string& PropertyName, const char* KeyWord,
                 TFirebaseObjectList* AList) {
    QueryList(PropertyName, std::string(KeyWord), AList);
  }
  void QueryList(const std::string& PropertyName, bool KeyWord, TFirebaseObjectList* AList);
  void QueryList(const std::string& PropertyName, double KeyValue, TFirebaseObjectList* AList);
  void QueryList(const std::string& PropertyName, const std::string& StartAt,
                 const std::string& EndAt, TFirebaseObjectList* AList);
  void QueryList(const std::string& PropertyName, double MinValue, double MaxValue,
                 TFirebaseObjectList* AList);

 protected:
  /// Stores AObject through Write (an empty ID first gets a new braced GUID); true when the
  /// reply is no error.
  bool ObjectToFirebase(TFirebaseObject* AObject, const TWexCustomObjectFirebaseMethod& Write);
  /// The record Text as a new object of the class its "%type" names, when that is a
  /// registered descendant of TFirebaseObject; nullptr otherwise (no object, no class, an
  /// unknown or foreign class). Characters from 128 up are escaped before parsing.
  std::unique_ptr<TFirebaseObject> ParseJSON(const std::string& Text);
  /// Appends the objects of the records of Text (a JSON object of records, in member order)
  /// to AList; false, with AList unchanged, when Text is no JSON object. More records than
  /// MaxQueryRows raise EListingError with AList unchanged.
  bool ParseJSONList(const std::string& Text, TFirebaseObjectList* AList);

 private:
  /// Appends the objects of Records (a reply of Bytes) to AList once all are read.
  void AppendRecords(const TJSONObject& Records, std::size_t Bytes, TFirebaseObjectList& AList);
  /// The records of Text, the table's or a query's reply, appended to AList; a reply that is
  /// no JSON object, or an empty one unless EmptyObject, raises EListingError (not a listing).
  void ListRecords(const std::string& Text, TFirebaseObjectList& AList, bool EmptyObject);
  /// A query's reply Text appended to AList: nothing for no reply or "null".
  void QueryRecords(const std::string& Text, TFirebaseObjectList& AList);
};

}  // namespace nephora::firebase
