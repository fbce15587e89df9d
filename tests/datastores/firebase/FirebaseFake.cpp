/*
 * Serves database requests from in-memory JSON trees. The constructor registers one handler for
 * five methods on the fake service. That handler and the test-side accessors share the State block
 * under one mutex. The helpers in the anonymous namespace split and percent-decode the query
 * string and path, then FakeFind reads and FakeSet writes the tree for the request's Host header,
 * with FakePrune dropping emptied objects after each write. Ordered reads filter the children of
 * the addressed node through FakeCompare once FakeIndexed finds the field in the rules document. A
 * reply queued by FailNext is returned once, before any of that.
 */
#include "FirebaseFake.h"

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace nephora::test {

using Json = nlohmann::json;

// Everything the handler and the test-side accessors share; after construction every access to
// these members holds Lock.
struct FirebaseFake::State {
  std::string Token;
  mutable std::mutex Lock;
  std::map<std::string, Json> Trees;  // by database host
  // The rules document answered on the rules address until a PUT or SetRules replaces it; having
  // no ".indexOn", it makes every ordered query fail with 400 until rules add one.
  Json RulesDoc = Json::parse(R"({"rules": {".read": "auth != null"}})");
  // Chooses the one-line error body over the laid-out one the error lambda builds otherwise.
  bool Compact = false;
  // A reply queued by FailNext; the handler moves it out and resets it, so it answers exactly one
  // request.
  std::optional<FakeReply> Failure;
  // Counter behind pushed keys, shared by all hosts and never reset, so the first POST gets
  // "-K000001".
  int Pushed = 0;
};

namespace {

// A '%' followed by two characters that sscanf reads as hex becomes that byte; anything else, "+"
// included, is copied as it is, so "team%20one" gives "team one" and "50%" stays "50%".
std::string FakeUrlDecode(std::string_view Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '%' && i + 2 < Text.size()) {
      unsigned value = 0;
      if (std::sscanf(std::string(Text.substr(i + 1, 2)).c_str(), "%2x", &value) == 1) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += Text[i];
  }
  return out;
}

// Splits the query after the first '?' on '&' and the first '=', decoding both sides; a name
// without '=' maps to "", a repeated name keeps its last value, and no '?' gives an empty map. For
// example "/a.json?shallow&access_token=T" gives {"access_token": "T", "shallow": ""}.
std::map<std::string, std::string> FakeQuery(const std::string& Target) {
  std::map<std::string, std::string> query;
  const std::size_t q = Target.find('?');
  if (q == std::string::npos) return query;
  std::string_view rest = std::string_view(Target).substr(q + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    query[FakeUrlDecode(pair.substr(0, eq))] =
        eq == std::string_view::npos ? std::string() : FakeUrlDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return query;
}

// Each piece is decoded only after splitting on '/', so "%2F" stays inside one level; empty pieces
// are dropped, so "/users//u1/" gives {"users", "u1"} and "" or "/" gives no levels.
std::vector<std::string> FakeLevels(const std::string& Path) {
  std::vector<std::string> levels;
  std::string_view rest = Path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    if (slash != 0) levels.push_back(FakeUrlDecode(rest.substr(0, slash)));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return levels;
}

// Rebuilds a path for error messages: {"users", "u1"} gives "/users/u1" and no levels give "/".
std::string FakeJoin(const std::vector<std::string>& Levels) {
  std::string out;
  for (const std::string& level : Levels) out += "/" + level;
  return out.empty() ? "/" : out;
}

// Walks down through object members only; a missing member or a non-object on the way, an array
// included, gives nullptr, and no levels give Tree itself.
const Json* FakeFind(const Json& Tree, const std::vector<std::string>& Levels) {
  const Json* node = &Tree;
  for (const std::string& level : Levels) {
    if (!node->is_object() || !node->contains(level)) return nullptr;
    node = &(*node)[level];
  }
  return node;
}

// The service keeps no empty object: a level left without children goes.
void FakePrune(Json& Node) {
  if (!Node.is_object()) return;
  for (auto it = Node.begin(); it != Node.end();) {
    // Children are pruned before their own emptiness is checked, so a chain of objects emptied
    // from below collapses in one pass; Node itself is never erased, only its members.
    FakePrune(*it);
    if (it->is_object() && it->empty())
      it = Node.erase(it);
    else
      ++it;
  }
}

// A null Value erases the member at Levels; missing or non-object levels on the way become
// objects, so writing at "a/b" over a number at "a" discards the number.
void FakeSet(Json& Tree, const std::vector<std::string>& Levels, const Json& Value) {
  if (Levels.empty()) {
    // The root is replaced as a whole, without pruning.
    Tree = Value.is_null() ? Json::object() : Value;
    return;
  }
  Json* node = &Tree;
  for (std::size_t i = 0; i + 1 < Levels.size(); ++i) {
    if (!node->is_object()) *node = Json::object();
    node = &(*node)[Levels[i]];
  }
  if (!node->is_object()) *node = Json::object();
  if (Value.is_null())
    node->erase(Levels.back());
  else
    (*node)[Levels.back()] = Value;
  // Pruning the whole tree after each write drops parents left empty: deleting users/u1 from
  // {"users": {"u1": {...}}} leaves {}, and writing {} at a path stores nothing.
  FakePrune(Tree);
}

// Strings compare by code point (UTF-8 byte order), numbers by value; other pairs never match.
std::optional<int> FakeCompare(const Json& A, const Json& B) {
  if (A.is_string() && B.is_string()) {
    const auto& a = A.get_ref<const std::string&>();
    const auto& b = B.get_ref<const std::string&>();
    return a < b ? -1 : (a == b ? 0 : 1);
  }
  if (A.is_number() && B.is_number()) {
    const double a = A.get<double>();
    const double b = B.get<double>();
    return a < b ? -1 : (a == b ? 0 : 1);
  }
  // false orders before true.
  if (A.is_boolean() && B.is_boolean()) return A == B ? 0 : (A.get<bool>() ? 1 : -1);
  // Mixed types give no order, which the query filter treats as a mismatch.
  return std::nullopt;
}

// True when, at the same levels under "rules", an ".indexOn" names Field, as the one string or as
// a list element; the match is exact, so "Name" does not index "name".
bool FakeIndexed(const Json& RulesDoc, const std::vector<std::string>& Levels,
                 const std::string& Field) {
  if (!RulesDoc.contains("rules")) return false;
  const Json* node = FakeFind(RulesDoc["rules"], Levels);
  if (node == nullptr || !node->is_object() || !node->contains(".indexOn")) return false;
  const Json& on = (*node)[".indexOn"];
  if (on.is_string()) return on == Field;
  for (const Json& f : on)
    if (f == Field) return true;
  return false;
}

}  // namespace

FirebaseFake::FirebaseFake(std::string Token) : FState(new State) {
  FState->Token = std::move(Token);
  // The handlers capture this raw State pointer rather than this, which is why the destructor
  // stops the service before freeing it.
  State* state = FState;
  // Message is escaped by the JSON dump; the laid-out form is an opening brace, a newline, two
  // spaces, "error" : and the text, then a newline and the closing brace.
  auto error = [state](int Status, const std::string& Message) {
    const std::string text = Json(Message).dump();
    return FakeReply::Json(Status, state->Compact ? "{\"error\":" + text + "}"
                                                  : "{\n  \"error\" : " + text + "\n}");
  };
  auto handler = [state, error](const RecordedRequest& R) -> FakeReply {
    // One lock spans the whole request, so requests and the test-side accessors never interleave.
    std::lock_guard lock(state->Lock);
    // A queued failure answers before the token and path checks, so even a request with a wrong
    // token gets it.
    if (state->Failure) {
      FakeReply failure = std::move(*state->Failure);
      state->Failure.reset();
      return failure;
    }
    const auto query = FakeQuery(R.Target);
    const auto token = query.find("access_token");
    // The token is read only from the access_token query parameter; a missing or different one
    // gets 401.
    if (token == query.end() || token->second != state->Token)
      return error(401, "Permission denied");
    std::string path = R.Path();
    constexpr std::string_view kJson = ".json";
    if (path.size() < kJson.size() || path.compare(path.size() - kJson.size(), kJson.size(), kJson) != 0)
      return error(400, "Invalid path: paths end with .json");
    // Only the ".json" suffix is cut, so "/users/u1/.json" leaves "/users/u1/" and "/users.json"
    // leaves "/users", which FakeLevels splits alike.
    path.resize(path.size() - kJson.size());

    // Matched before the level check below, which would refuse the ".settings" level.
    if (path == "/.settings/rules" || path == "/.settings/rules/") {
      // Laid out with two-space indents, unlike Rules(), which returns the compact form.
      if (R.Method == "GET") return FakeReply::Json(200, state->RulesDoc.dump(2));
      if (R.Method != "PUT") return error(400, "Invalid method");
      // Parsed without exceptions; a discarded result marks text that is not JSON.
      const Json doc = Json::parse(R.Body, nullptr, false);
      if (doc.is_discarded() || !doc.is_object() || !doc.contains("rules"))
        return error(400, "Could not parse auth rules");
      state->RulesDoc = doc;
      return FakeReply::Json(200, R"({"status":"ok"})");
    }

    const std::vector<std::string> levels = FakeLevels(path);
    // Checked after decoding, so "%2E%2E" arrives as ".." and is refused here instead of reaching
    // the tree.
    for (const std::string& level : levels)
      if (level.find_first_of(".$#[]") != std::string::npos) return error(400, "Invalid path");
    // Each Host header has its own tree, created empty on first use.
    Json& tree = state->Trees[R.Header("Host")];
    if (tree.is_null()) tree = Json::object();

    if (R.Method == "GET") {
      const Json* node = FakeFind(tree, levels);
      Json result = node == nullptr ? Json() : *node;
      // Any shallow parameter, whatever its value, turns each child of an object into true; a
      // primitive comes back unchanged.
      if (query.count("shallow") != 0 && result.is_object())
        for (auto& [key, value] : result.items()) value = true;
      if (const auto orderBy = query.find("orderBy"); orderBy != query.end()) {
        // orderBy carries a JSON-encoded name: "%22name%22" decodes to a quoted name that parses
        // to a string, while an unquoted name fails to parse and is refused.
        const Json field = Json::parse(orderBy->second, nullptr, false);
        if (!field.is_string()) return error(400, "orderBy must be a valid JSON encoded path");
        if (!FakeIndexed(state->RulesDoc, levels, field.get<std::string>()))
          return error(400, "Index not defined, add \".indexOn\": \"" + field.get<std::string>() +
                                "\", for path \"" + FakeJoin(levels) + "\", to the rules");
        // A present bound that does not parse as JSON is kept as discarded and refused by the loop
        // below.
        auto bound = [&](const char* Name) -> std::optional<Json> {
          const auto it = query.find(Name);
          if (it == query.end()) return std::nullopt;
          return Json::parse(it->second, nullptr, false);
        };
        const auto equalTo = bound("equalTo");
        const auto startAt = bound("startAt");
        const auto endAt = bound("endAt");
        for (const auto* b : {&equalTo, &startAt, &endAt})
          if (b->has_value() && (*b)->is_discarded())
            return error(400, "Constraint index field must be a JSON primitive");
        Json matches = Json::object();
        if (result.is_object())
          for (const auto& [key, record] : result.items()) {
            // Children that are not objects or lack the field are left out.
            if (!record.is_object() || !record.contains(field.get<std::string>())) continue;
            const Json& v = record[field.get<std::string>()];
            bool keep = true;
            // A bound of another type than the value never keeps it, because value_or(-1) fails
            // startAt and value_or(1) fails endAt; with startAt=2.5 and endAt=30, ages 2.5, 30 and
            // 3 stay and age 1 goes.
            if (equalTo) keep = FakeCompare(v, *equalTo) == 0;
            if (startAt) keep = keep && FakeCompare(v, *startAt).value_or(-1) >= 0;
            if (endAt) keep = keep && FakeCompare(v, *endAt).value_or(1) <= 0;
            if (keep) matches[key] = record;
          }
        // Matches come out in key order because nlohmann's default object is a std::map; a result
        // that is not an object becomes {}.
        result = matches;
      }
      return FakeReply::Json(200, result.dump());
    }
    if (R.Method == "DELETE") {
      // A delete is a null write, so emptied parents are pruned too; the reply is always null.
      FakeSet(tree, levels, Json());
      return FakeReply::Json(200, "null");
    }
    // PUT, PATCH and POST all need a body that parses as JSON, so an empty body is refused as
    // well.
    const Json body = Json::parse(R.Body, nullptr, false);
    if (body.is_discarded())
      return error(400, "Invalid data; couldn't parse JSON object, array, or value.");
    if (R.Method == "PUT") {
      FakeSet(tree, levels, body);
      // The reply is the body re-dumped compact with sorted keys, not the text that was sent.
      return FakeReply::Json(200, body.dump());
    }
    if (R.Method == "PATCH") {
      if (!body.is_object()) return error(400, "Invalid data; couldn't parse JSON object.");
      // Each member is written as its own child, so children not named stay and a null member
      // deletes its child.
      for (const auto& [key, value] : body.items()) {
        std::vector<std::string> child = levels;
        child.push_back(key);
        FakeSet(tree, child, value);
      }
      return FakeReply::Json(200, body.dump());
    }
    if (R.Method == "POST") {
      char key[32];
      // The counter rises before the write, giving zero-padded keys "-K000001", "-K000002" and so
      // on.
      std::snprintf(key, sizeof key, "-K%06d", ++state->Pushed);
      std::vector<std::string> child = levels;
      child.push_back(key);
      FakeSet(tree, child, body);
      return FakeReply::Json(200, Json{{"name", key}}.dump());
    }
    return error(405, "Method not allowed");
  };
  // The same handler serves every path under "/" for these five methods.
  for (const char* method : {"GET", "PUT", "PATCH", "POST", "DELETE"})
    FService.OnPrefix(method, "/").Serve(handler);
}

FirebaseFake::~FirebaseFake() {
  // The service is stopped before the State its handlers point at is deleted.
  FService.Stop();
  delete FState;
}

void FirebaseFake::Put(const std::string& Path, const std::string& JsonText,
                       const std::string& Host) {
  std::lock_guard lock(FState->Lock);
  Json& tree = FState->Trees[Host];
  if (tree.is_null()) tree = Json::object();
  // The same write rules as a request: Json::parse throws on bad text, "null" deletes, and emptied
  // parents are pruned.
  FakeSet(tree, FakeLevels(Path), Json::parse(JsonText));
}

std::string FirebaseFake::Get(const std::string& Path, const std::string& Host) const {
  std::lock_guard lock(FState->Lock);
  const auto tree = FState->Trees.find(Host);
  // An unknown host reads as null without creating its tree.
  if (tree == FState->Trees.end()) return "null";
  const Json* node = FakeFind(tree->second, FakeLevels(Path));
  return node == nullptr ? "null" : node->dump();
}

void FirebaseFake::SetRules(const std::string& JsonText) {
  std::lock_guard lock(FState->Lock);
  // Unlike a PUT over HTTP, the document is not checked for a "rules" member; text that does not
  // parse throws.
  FState->RulesDoc = Json::parse(JsonText);
}

std::string FirebaseFake::Rules() const {
  std::lock_guard lock(FState->Lock);
  return FState->RulesDoc.dump();
}

void FirebaseFake::CompactErrors(bool Value) {
  std::lock_guard lock(FState->Lock);
  FState->Compact = Value;
}

void FirebaseFake::FailNext(int Status, std::string Body) {
  std::lock_guard lock(FState->Lock);
  // A second call before a request arrives replaces the first.
  FState->Failure = FakeReply::Json(Status, std::move(Body));
}

}  // namespace nephora::test
