#pragma once
// JSON helpers of the service core that are plain functions of the module; the look-ups that
// services call as class operations (GetJSONProp, GetJSONInt, ...) are static members of
// TCloudBase, declared in CloudBase.h. None of them frees or takes over what it is given or
// returns: a value or pair returned lives as long as the object or array it came from.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/CloudMasking.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora {

/// The value text of the pair ID of O, but only when the compact text of O contains
/// "\"ID\":" somewhere (a name in a nested object passes this guard and then gives empty
/// text); empty text otherwise, and for a nil object.
std::string GetJSONPropCheck(const TJSONObject* O, std::string_view ID);

/// The text escaped for a JSON string literal, UTF-16 code unit by code unit: '"', '/' and
/// '\' get a backslash; 8, 9, 10, 12 and 13 become \b \t \n \f \r; other units below 32 and
/// every unit from 128 up (each half of a surrogate pair on its own) become "\u" and four
/// upper-case hex digits; the rest stays.
std::string EscapeJSONValue(std::string_view s);

/// Number of elements; 0 for a nil array.
int GetArraySize(const TJSONArray* A);
/// The element at Index (from 0), owned by the array; raises EListError "List index out of
/// bounds (<Index>)" outside the array (a nil array has no elements).
TJSONValue* GetArrayItem(const TJSONArray* A, int Index);
/// The value of the pair Name of O when it is an object; nullptr otherwise (a nil O too).
const TJSONObject* GetJSONObjectMember(const TJSONObject* O, std::string_view Name);
/// The value of the pair Name of O when it is an array; nullptr otherwise (a nil O too).
const TJSONArray* GetJSONArrayMember(const TJSONObject* O, std::string_view Name);
/// True only when the pair Name of O holds the JSON literal true (not the text "true").
bool GetJSONTrue(const TJSONObject* O, std::string_view Name);
/// The text of the pair Name of O when it holds a JSON string; empty for a null, a number, a
/// literal, an object, an array or no such pair (GetJSONProp reads a null as "null").
std::string GetJSONString(const TJSONObject* O, std::string_view Name);
/// The text of the pair Name of O as GetJSONProp gives it, but empty for a JSON null.
std::string GetJSONText(const TJSONObject* O, std::string_view Name);

/// The value of the pair Name of O; nullptr when O is nil, the pair is missing or it holds
/// JSON null (what services write for a value an entity lacks).
const TJSONValue* GetJSONMember(const TJSONObject* O, std::string_view Name);

// Readers of one member into a record field: a member that GetJSONMember does not give, or
// whose value does not read as the field's kind, leaves the field as it was.

/// The member's text (a number's or literal's text too).
void ReadJSONText(const TJSONObject* O, std::string_view Name, std::string& Into);
/// The member's text as a decimal 32-bit integer (a JSON number or a string holding one).
void ReadJSONInt(const TJSONObject* O, std::string_view Name, std::int32_t& Into);
/// A JSON number, read with "." whatever the process's format settings; a string is no
/// number here.
void ReadJSONNumber(const TJSONObject* O, std::string_view Name, double& Into);
/// The member's text as Unix seconds, converted to a UTC date-time.
void ReadJSONUnixTime(const TJSONObject* O, std::string_view Name, TDateTime& Into);

/// What a value of a reply holds, as an error text shows it: its compact JSON with the
/// secrets Component holds masked (masked before it is cut, so that a secret standing across
/// the cut is masked too), cut after 80 characters (then "...").
std::string JSONFound(const TSecretMasker& Component, const TJSONValue& Value);

/// Number of pairs; 0 for a nil object.
int GetObjectSize(const TJSONObject* O);
/// The pair at Index (from 0), owned by the object; raises as GetArrayItem.
TJSONPair* GetObjectItem(const TJSONObject* O, int Index);

// "Each object of this JSON array member": the one loop services write over the records of a
// reply.

/// The objects of a JSON array, in order, for a range-for; elements that are no object (a
/// null, a text, a number, a nested array) are passed over. Lives no longer than the array.
class TJSONObjectRange {
 public:
  class iterator {
   public:
    iterator(const TJSONArray* A, int Index) : FArray(A), FIndex(Index) { Skip(); }
    const TJSONObject* operator*() const {
      return static_cast<const TJSONObject*>(FArray->Items(FIndex));
    }
    iterator& operator++() {
      ++FIndex;
      Skip();
      return *this;
    }
    bool operator==(const iterator& Other) const { return FIndex == Other.FIndex; }

   private:
    void Skip() {
      while (FArray != nullptr && FIndex < FArray->Count() &&
             dynamic_cast<const TJSONObject*>(FArray->Items(FIndex)) == nullptr)
        ++FIndex;
    }
    const TJSONArray* FArray;
    int FIndex;
  };

  explicit TJSONObjectRange(const TJSONArray* A) : FArray(A) {}
  iterator begin() const { return iterator(FArray, 0); }
  iterator end() const { return iterator(FArray, FArray != nullptr ? FArray->Count() : 0); }

 private:
  const TJSONArray* FArray;
};

/// Each object of the array A (nil: none).
inline TJSONObjectRange EachJSONObject(const TJSONArray* A) {
  return TJSONObjectRange(A);
}
/// Each object of the array that the pair Name of O holds; none when O is nil or the pair is
/// missing or holds no array.
inline TJSONObjectRange EachJSONObject(const TJSONObject* O, std::string_view Name) {
  return TJSONObjectRange(GetJSONArrayMember(O, Name));
}

}  // namespace nephora
