/*
 * Stores TFirebaseObject descendants as records of the table and reads them back, using the
 * persistence layer for the JSON form. A write saves the object as JSON while the class key is
 * "%type". If the object has no ID, it gets a new GUID first. Insert or Update then sends the
 * text, and Succeeded judges the reply. A read escapes non-ASCII characters, makes the class named
 * by "%type" (only a registered TFirebaseObject descendant), and loads the record into it. List
 * reads and queries parse one JSON object of records and append every readable record at once;
 * TFirebaseClassKeyScope swaps the persistence globals and restores them on every path.
 */
#include "datastores/firebase/CloudCustomObjectFirebase.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "persistence/CloudPersistence.h"
#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Environment.h"

namespace nephora::firebase {

namespace {

// Member of a stored record that names its class; saves write it and ParseJSON reads it to choose
// the class to make.
constexpr const char* kObjectClassKey = "%type";
// Raised by ReadList when a request was sent and its reply is not a success.
constexpr const char* kObjectQueryError = "Error: Unauthorized or incorrect database used";

// The persistence layer's class key set to "%type" while the object database saves or
// loads, and the key in force before put back on every path; a load also runs without a
// root object, so that stored data cannot name handlers to bind.
class TFirebaseClassKeyScope {
 public:
  // The current key and root are captured before either is overwritten, so the destructor can put
  // them back.
  explicit TFirebaseClassKeyScope(bool Loading)
      : FKey(TCloudPersistence::ClassTypeVariable),
        FRoot(TCloudPersistence::FRootObject),
        FLoading(Loading) {
    TCloudPersistence::ClassTypeVariable = kObjectClassKey;
    if (FLoading) TCloudPersistence::FRootObject = nullptr;
  }
  // Runs during stack unwinding too, so a save or load that throws still leaves the globals
  // restored; the root is restored only for loads, since saves never cleared it.
  ~TFirebaseClassKeyScope() {
    TCloudPersistence::ClassTypeVariable = std::move(FKey);
    if (FLoading) TCloudPersistence::FRootObject = FRoot;
  }
  // A copy would restore the saved key and root a second time.
  TFirebaseClassKeyScope(const TFirebaseClassKeyScope&) = delete;
  TFirebaseClassKeyScope& operator=(const TFirebaseClassKeyScope&) = delete;

 private:
  std::string FKey;
  TObject* FRoot;
  bool FLoading;
};

// Loads Text into an existing object; any exception from loading passes to the caller after the
// scope has restored the globals.
void FirebaseLoad(TObject* AObject, const std::string& Text) {
  TFirebaseClassKeyScope scope(true);
  TStringStream stream(Text);
  TCloudPersistence::LoadSettingsFromStream(AObject, stream);
}

// Every character from 128 up as its JSON escape; the rest stays as it is.
std::string FirebaseEscapeHigh(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  std::size_t pos = 0;
  while (pos < Text.size()) {
    // ASCII bytes are copied one at a time, unchanged.
    if (static_cast<unsigned char>(Text[pos]) < 128) {
      out += Text[pos++];
      continue;
    }
    const std::size_t start = pos;
    // DecodeUTF8Char moves pos past one whole character, so a multibyte sequence (two bytes for
    // "é", for example) goes to EscapeString as one piece, not byte by byte.
    DecodeUTF8Char(Text, pos);
    if (pos == start) ++pos;  // never stall on a byte the decoder refuses
    out += TCloudUtils::EscapeString(Text.substr(start, pos - start));
  }
  return out;
}

// The base class ParseJSON requires the stored class name to descend from.
const TClass* FirebaseObjectClass() {
  return ClassOfType(typeid(TFirebaseObject));
}

}  // namespace

// Copies only ID from another TFirebaseObject; any other source goes to TPersistent::Assign.
void TFirebaseObject::Assign(const TPersistent* Source) {
  const auto* object = dynamic_cast<const TFirebaseObject*>(Source);
  if (object == nullptr) return TPersistent::Assign(Source);
  ID = object->ID;
}

std::string StreamToHex(TMemoryStream& Stream) {
  return TCloudUtils::SaveStreamToHexStr(Stream);
}

std::unique_ptr<TMemoryStream> HexToStream(const std::string& Text) {
  auto stream = std::make_unique<TMemoryStream>();
  TCloudUtils::LoadStreamFromHexStr(Text, *stream);
  // Rewound so the caller reads the decoded bytes from the start.
  stream->SetPosition(0);
  return stream;
}

TWexCustomObjectFirebase::TWexCustomObjectFirebase(TComponent* AOwner)
    : TWexCustomFirebase(AOwner) {}

TWexCustomObjectFirebase::~TWexCustomObjectFirebase() = default;

// Write is Insert or Update; the result combines the status of the request Write sent with whether
// the reply carries an "error" string.
bool TWexCustomObjectFirebase::ObjectToFirebase(TFirebaseObject* AObject,
                                                const TWexCustomObjectFirebaseMethod& Write) {
  if (AObject == nullptr) return false;
  // The key is set on the object itself, so a later WriteObject or DeleteObject targets the record
  // this call creates.
  if (AObject->ID.empty()) AObject->ID = NewGUIDString();
  TStringStream stream;
  {
    // The inner block ends the scope before Write runs, so the request is sent with the previous
    // class key back in force.
    TFirebaseClassKeyScope scope(false);
    TCloudPersistence::SaveSettingsToStream(AObject, stream);
  }
  const std::string reply = Write(AObject->ID, stream.DataString());
  return Succeeded(reply);
}

bool TWexCustomObjectFirebase::InsertObject(TFirebaseObject* AObject) {
  return ObjectToFirebase(
      AObject, [this](const std::string& ID, const std::string& Data) { return Insert(ID, Data); });
}

bool TWexCustomObjectFirebase::WriteObject(TFirebaseObject* AObject) {
  return ObjectToFirebase(
      AObject, [this](const std::string& ID, const std::string& Data) { return Update(ID, Data); });
}

bool TWexCustomObjectFirebase::InsertList(TFirebaseObjectList* AList) {
  if (AList == nullptr) return false;
  bool all = true;
  // The call comes first in the expression, so every object is still written after a failure; "all
  // && InsertObject" would skip the rest. An exception from Insert, such as a refused ID, stops
  // the loop.
  for (TFirebaseObject* object : *AList) all = InsertObject(object) && all;
  return all;
}

bool TWexCustomObjectFirebase::WriteList(TFirebaseObjectList* AList) {
  if (AList == nullptr) return false;
  bool all = true;
  for (TFirebaseObject* object : *AList) all = WriteObject(object) && all;
  return all;
}

// Answers nothing, rather than raising, for empty text, text that is not an object, a missing or
// empty "%type", or a class the persistence layer refuses.
std::unique_ptr<TFirebaseObject> TWexCustomObjectFirebase::ParseJSON(const std::string& Text) {
  const std::string escaped = FirebaseEscapeHigh(Text);
  if (escaped.empty()) return nullptr;
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(escaped);
  const auto* record = dynamic_cast<const TJSONObject*>(value.get());
  if (record == nullptr) return nullptr;
  const TJSONValue* type = record->GetValue(kObjectClassKey);
  if (type == nullptr) return nullptr;
  const std::string className = type->Value();
  if (className.empty()) return nullptr;
  // Only a registered descendant of TFirebaseObject: stored data must not choose any other
  // class (a component, say) to be made and then used as a record.
  std::unique_ptr<TObject> made;
  try {
    // A reader exception means the name is not one the layer will make under this base; other
    // exceptions pass to the caller.
    made = TCloudPersistence::CreateObject(className, FirebaseObjectClass());
  } catch (const ECloudReaderException&) {
    return nullptr;
  }
  auto* object = dynamic_cast<TFirebaseObject*>(made.get());
  // If the cast fails, made still owns the object and frees it.
  if (object == nullptr) return nullptr;
  made.release();
  std::unique_ptr<TFirebaseObject> result(object);
  // The escaped text is loaded, so the record is loaded from the same text that was checked.
  FirebaseLoad(result.get(), escaped);
  return result;
}

void TWexCustomObjectFirebase::AppendRecords(const TJSONObject& Records, std::size_t Bytes,
                                             TFirebaseObjectList& AList) {
  // One reply holds the whole list: it is the query's one page.
  TQueryTally(*this).Take(Records.Count(), Bytes, false);
  // Every record is read before the list takes any, so that a record that cannot be read
  // leaves the list as it was.
  std::vector<std::unique_ptr<TFirebaseObject>> read;
  // Records that ParseJSON answers nothing for are skipped silently. With three records, one of
  // them lacking "%type", two objects are added.
  for (int i = 0; i < Records.Count(); ++i)
    if (std::unique_ptr<TFirebaseObject> object =
            ParseJSON(Records.Pairs(i)->JsonValue()->ToString()))
      read.push_back(std::move(object));
  for (std::unique_ptr<TFirebaseObject>& object : read) AList.Add(object.release());
}

// False for a null list or text that is not a JSON object, such as "null" or an array; "{}"
// answers true and adds nothing.
bool TWexCustomObjectFirebase::ParseJSONList(const std::string& Text, TFirebaseObjectList* AList) {
  if (AList == nullptr) return false;
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  const auto* records = dynamic_cast<const TJSONObject*>(value.get());
  if (records == nullptr) return false;
  AppendRecords(*records, Text.size(), *AList);
  return true;
}

void TWexCustomObjectFirebase::ListRecords(const std::string& Text, TFirebaseObjectList& AList,
                                           bool EmptyObject) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  const auto* records = dynamic_cast<const TJSONObject*>(value.get());
  // EmptyObject decides whether "{}" counts as a listing. Queries accept it as "no match";
  // ReadList does not, because the service answers "null" for an empty table.
  if (records == nullptr || (records->Count() == 0 && !EmptyObject))
    RaiseNotAListing(RpcReplyOf(LastStatus(), Text, *this));
  AppendRecords(*records, Text.size(), AList);
}

std::unique_ptr<TFirebaseObject> TWexCustomObjectFirebase::ReadObject(const std::string& ID) {
  const std::string text = Read(ID);
  // "null" (no such record) passes Succeeded but gives nothing, because ParseJSON accepts only an
  // object.
  if (!Succeeded(text)) return nullptr;
  return ParseJSON(text);
}

bool TWexCustomObjectFirebase::ReadObject(const std::string& ID, TFirebaseObject* AObject) {
  if (AObject == nullptr) return false;
  const std::string text = Read(ID);
  // "null" is the service's answer for a missing record; loading it would change nothing, so it
  // answers false.
  if (text.empty() || text == "null" || !Succeeded(text)) return false;
  FirebaseLoad(AObject, text);
  return true;
}

bool TWexCustomObjectFirebase::DeleteObject(const std::string& ID) {
  return Delete(ID);
}

bool TWexCustomObjectFirebase::DeleteObject(TFirebaseObject* AObject) {
  // A null object answers false without sending anything.
  return AObject != nullptr && Delete(AObject->ID);
}

bool TWexCustomObjectFirebase::DeleteList(TFirebaseObjectList* AList) {
  if (AList == nullptr) return false;
  bool all = true;
  for (TFirebaseObject* object : *AList) all = DeleteObject(object) && all;
  return all;
}

// Every failure (not ready, an error reply, text that is not an object) gives an empty list, never
// null and never an exception.
std::unique_ptr<TFirebaseObjectList> TWexCustomObjectFirebase::ReadList() {
  auto list = std::make_unique<TFirebaseObjectList>();
  const std::string text = Read("");
  if (Succeeded(text)) ParseJSONList(text, list.get());
  return list;
}

bool TWexCustomObjectFirebase::ReadList(TFirebaseObjectList* AList) {
  if (AList == nullptr) return false;
  const std::string text = Read("");
  // LastStatus 0 means Read sent nothing (no database name or token); then the text is empty and
  // the call answers false instead of raising.
  if (LastStatus() != 0 && !Succeeded(text)) throw Exception(kObjectQueryError);
  if (text.empty() || text == "null") return false;
  // The service answers "null" for an empty table, never an empty object.
  ListRecords(text, *AList, false);
  return true;
}

// --- Queries ----------------------------------------------------------------------------------

void TWexCustomObjectFirebase::QueryRecords(const std::string& Text, TFirebaseObjectList& AList) {
  // Nothing was asked (an empty key word), or no record matched ("{}"; "null" for a table
  // that is not there).
  if (Text.empty() || Text == "null") return;
  // True: a query that matched nothing answers "{}", which is not an error.
  ListRecords(Text, AList, true);
}

// These overloads always return a list, empty when nothing matched; exceptions from Query still
// pass through.
std::unique_ptr<TFirebaseObjectList> TWexCustomObjectFirebase::QueryList(
    const std::string& PropertyName, const std::string& KeyWord) {
  auto list = std::make_unique<TFirebaseObjectList>();
  QueryList(PropertyName, KeyWord, list.get());
  return list;
}

std::unique_ptr<TFirebaseObjectList> TWexCustomObjectFirebase::QueryList(
    const std::string& PropertyName, bool KeyWord) {
  auto list = std::make_unique<TFirebaseObjectList>();
  QueryList(PropertyName, KeyWord, list.get());
  return list;
}

std::unique_ptr<TFirebaseObjectList> TWexCustomObjectFirebase::QueryList(
    const std::string& PropertyName, double KeyValue) {
  auto list = std::make_unique<TFirebaseObjectList>();
  QueryList(PropertyName, KeyValue, list.get());
  return list;
}

std::unique_ptr<TFirebaseObjectList> TWexCustomObjectFirebase::QueryList(
    const std::string& PropertyName, const std::string& StartAt, const std::string& EndAt) {
  auto list = std::make_unique<TFirebaseObjectList>();
  QueryList(PropertyName, StartAt, EndAt, list.get());
  return list;
}

std::unique_ptr<TFirebaseObjectList> TWexCustomObjectFirebase::QueryList(
    const std::string& PropertyName, double MinValue, double MaxValue) {
  auto list = std::make_unique<TFirebaseObjectList>();
  QueryList(PropertyName, MinValue, MaxValue, list.get());
  return list;
}

void TWexCustomObjectFirebase::QueryList(const std::string& PropertyName,
                                         const std::string& KeyWord, TFirebaseObjectList* AList) {
  // A null list skips Query entirely, so no request is sent and nothing is raised.
  if (AList != nullptr) QueryRecords(Query(PropertyName, KeyWord), *AList);
}

void TWexCustomObjectFirebase::QueryList(const std::string& PropertyName, bool KeyWord,
                                         TFirebaseObjectList* AList) {
  if (AList != nullptr) QueryRecords(Query(PropertyName, KeyWord), *AList);
}

void TWexCustomObjectFirebase::QueryList(const std::string& PropertyName, double KeyValue,
                                         TFirebaseObjectList* AList) {
  if (AList != nullptr) QueryRecords(Query(PropertyName, KeyValue), *AList);
}

void TWexCustomObjectFirebase::QueryList(const std::string& PropertyName,
                                         const std::string& StartAt, const std::string& EndAt,
                                         TFirebaseObjectList* AList) {
  if (AList != nullptr) QueryRecords(Query(PropertyName, StartAt, EndAt), *AList);
}

void TWexCustomObjectFirebase::QueryList(const std::string& PropertyName, double MinValue,
                                         double MaxValue, TFirebaseObjectList* AList) {
  if (AList != nullptr) QueryRecords(Query(PropertyName, MinValue, MaxValue), *AList);
}

}  // namespace nephora::firebase
