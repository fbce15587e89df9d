#pragma once
// A realtime JSON database over HTTPS on loopback, as the database client meets it: one JSON
// tree per database host, read and written at "<path>.json?access_token=<token>" with GET,
// PUT, PATCH, POST (a pushed child gets a "-K..." key, answered as {"name": key}) and
// DELETE; "shallow=true"; ordered queries ("orderBy" with "equalTo", or "startAt" and
// "endAt", on strings and numbers), refused with 400 unless the rules index the field;
// "/.settings/rules.json" read (laid out) and written; errors as {"error" : "..."} (laid out)
// or {"error":"..."} (compact) with status 401 for a wrong token and 400 for the rest. A
// level holding ".", "$", "#", "[" or "]" is refused as an invalid path.

#include <mutex>
#include <string>

#include "support/FakePresets.h"
#include "support/FakeService.h"

namespace nephora::test {

class FirebaseFake {
 public:
  explicit FirebaseFake(std::string Token);
  ~FirebaseFake();

  FakeService& Service() { return FService; }
  const FakeService& Service() const { return FService; }

  /// Replaces the value at Path ("users/u1"; "" for the root) of database Host with Json.
  void Put(const std::string& Path, const std::string& Json,
           const std::string& Host = FirebasePreset::Host);
  /// The value at Path as compact JSON ("null" when absent).
  std::string Get(const std::string& Path,
                  const std::string& Host = FirebasePreset::Host) const;
  /// The rules document (the whole object with its "rules" member), as JSON.
  void SetRules(const std::string& Json);
  std::string Rules() const;
  /// Errors as {"error":"..."} instead of the laid-out form.
  void CompactErrors(bool Value);
  /// The next request that reaches the tree is answered with Status and Body instead.
  void FailNext(int Status, std::string Body);

  struct State;

 private:
  FakeService FService{FirebasePreset::Options()};
  State* FState;
};

}  // namespace nephora::test
