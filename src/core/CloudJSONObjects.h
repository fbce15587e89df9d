#pragma once
// "Each object of this JSON array member": the one loop services write over the records of a
// reply. Kept beside CloudJSON.h, whose look-ups it builds on, so that only the readers that
// walk arrays include it.

#include <string_view>

#include "core/CloudJSON.h"
#include "core/CloudJSONObjects.h"
#include "platform/Json.h"

namespace nephora {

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
