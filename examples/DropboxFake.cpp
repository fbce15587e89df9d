/*
 * Stands in for the Dropbox service on loopback. A FakeService answers the authorize, token, API,
 * upload and download endpoints of three hosts, and the handlers share one in-memory tree of
 * entries guarded by FLock. Authorize hands out one-use codes bound to their redirect, and Token
 * trades a code or a refresh token for bearer tokens. Every API, upload and download call must
 * then carry one of the access tokens issued so far. Entries are keyed by their lowercased path,
 * so lookups ignore case while each entry keeps its display path, and listings page through them
 * two at a time with an offset cursor.
 */
#include "DropboxFake.h"

#include <algorithm>

#include "core/base/CloudBase.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"

using namespace nephora;

namespace demo {

namespace {

constexpr std::size_t kPageSize = 2;  // small, so that listings need continuation pages
constexpr const char* kAccountID = "dbid:AADemoAccount000000000000000000000";

// Escapes Text for JSON and wraps it in double quotes, so it can be spliced straight into the
// hand-built replies below.
std::string Quote(std::string_view Text) {
  return "\"" + TCloudBase::JSONEscape(Text) + "\"";
}

// Answers null unless parsing yields a JSON object, so an array or a string also counts as no
// object; callers treat null as a malformed body or header.
std::unique_ptr<TJSONObject> ParseObject(std::string_view Text) {
  auto value = ParseJSONValue(Text);
  if (dynamic_cast<TJSONObject*>(value.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

// The parameters of a query or form body, decoded.
std::map<std::string, std::string> FormFields(std::string_view Text) {
  std::map<std::string, std::string> fields;
  // Splits on '&' and then on the first '='. A part without '=' is dropped and a repeated name
  // keeps its last value, so "a=1&b&a=2" gives {a: "2"}.
  while (!Text.empty()) {
    const std::size_t amp = Text.find('&');
    const std::string_view part = Text.substr(0, amp);
    const std::size_t eq = part.find('=');
    if (eq != std::string_view::npos)
      fields[URLDecode(part.substr(0, eq))] = URLDecode(part.substr(eq + 1));
    // With no '&' left, the rest is consumed whole, which ends the loop.
    Text.remove_prefix(amp == std::string_view::npos ? Text.size() : amp + 1);
  }
  return fields;
}

std::string RandomHex(std::size_t Bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Two hex digits per random byte, so RandomHex(16) is 32 characters long.
  for (unsigned char c : RandomBytes(Bytes)) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string ParentOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  // A top-level path and a path without a slash both give the empty string: "/Documents/Plan.txt"
  // gives "/Documents", while "/Photos" gives "", which is also the path ListFolder uses for the
  // root.
  return slash == 0 || slash == std::string::npos ? std::string() : Path.substr(0, slash);
}

bool Loopback(const std::string& Address) {
  // Only plain http redirects to the local machine that name a port are accepted.
  return StartsStr("http://127.0.0.1:", Address) || StartsStr("http://localhost:", Address);
}

}  // namespace

DropboxFake::DropboxFake(std::string Key, std::string Secret)
    : FKey(std::move(Key)), FSecret(std::move(Secret)) {
  test::FakeService::Options options;
  options.Hosts = {"www.dropbox.com", "api.dropboxapi.com", "content.dropboxapi.com"};
  FService = std::make_unique<test::FakeService>(options);
  // Every handler captures this, which is why the destructor stops the service before the members
  // go.
  FService->On("GET", "/oauth2/authorize").Serve([this](const Request& R) { return Authorize(R); });
  FService->On("POST", "/oauth2/token").Serve([this](const Request& R) { return Token(R); });
  for (const char* endpoint :
       {"/2/users/get_current_account", "/2/users/get_space_usage", "/2/files/list_folder",
        "/2/files/list_folder/continue", "/2/files/create_folder", "/2/files/delete",
        "/2/files/search_v2", "/2/files/get_temporary_link", "/2/sharing/list_shared_links",
        "/2/sharing/create_shared_link_with_settings"})
    FService->On("POST", endpoint).Serve([this](const Request& R) { return Api(R); });
  FService->On("POST", "/2/files/upload").Serve([this](const Request& R) { return Upload(R); });
  FService->On("POST", "/2/files/download").Serve([this](const Request& R) { return Download(R); });

  // AddEntry expects FLock to be held, as all its callers here do.
  std::lock_guard lock(FLock);
  AddEntry("/Documents", true, "");
  AddEntry("/Documents/Plan.txt", false, "Plans for the week.\n");
  AddEntry("/Photos", true, "");
  AddEntry("/Welcome.txt", false, "Welcome to your demo account.\n");
}

DropboxFake::~DropboxFake() {
  FService->Stop();
}

DropboxFake::Reply DropboxFake::Error(int Status, const std::string& Summary) {
  // The error tag is the summary up to its first slash: "path/not_found/" gives the tag "path".
  return Reply::Json(Status, "{\"error_summary\": " + Quote(Summary) + ", \"error\": {\".tag\": " +
                                 Quote(Summary.substr(0, Summary.find('/'))) + "}}");
}

std::string DropboxFake::Metadata(const Entry& E) {
  std::string out = "{\".tag\": " + Quote(E.Folder ? "folder" : "file") +
                    ", \"name\": " + Quote(E.Name) +
                    ", \"path_lower\": " + Quote(LowerCase(E.Path)) +
                    ", \"path_display\": " + Quote(E.Path) + ", \"id\": " + Quote(E.ID);
  // Only files carry dates, rev and size; a file at revision 2 gets the rev "02a1b2c3".
  if (!E.Folder)
    out +=
        ", \"client_modified\": \"2026-12-14T09:30:00Z\", \"server_modified\": "
        "\"2026-12-14T09:30:05Z\", \"rev\": " +
        Quote("0" + IntToStr(E.Revision) + "a1b2c3") +
        ", \"size\": " + IntToStr(static_cast<std::int64_t>(E.Content.size()));
  return out + "}";
}

std::string DropboxFake::NewID() {
  // IDs come from a counter that only grows, so within one fake no ID is handed out twice.
  return "id:demo" + IntToStr(FNextID++);
}

DropboxFake::Entry* DropboxFake::Find(const std::string& Path) {
  // Keys are lowercased paths, so "/documents/PLAN.TXT" finds "/Documents/Plan.txt".
  auto it = FEntries.find(LowerCase(Path));
  return it == FEntries.end() ? nullptr : &it->second;
}

DropboxFake::Entry& DropboxFake::AddEntry(const std::string& Path, bool Folder,
                                          std::string Content) {
  // Parents come into being as the service makes them: implicitly.
  const std::string parent = ParentOf(Path);
  // Recurses upward until it meets an existing ancestor or the root. An upload to "/a/b/c.txt"
  // therefore creates the folders "/a" and then "/a/b" before the file.
  if (!parent.empty() && Find(parent) == nullptr) AddEntry(parent, true, "");
  Entry& e = FEntries[LowerCase(Path)];
  e.Path = Path;
  // The name is the last path segment.
  e.Name = Path.substr(Path.rfind('/') + 1);
  e.Folder = Folder;
  e.Content = std::move(Content);
  e.ID = NewID();
  return e;
}

bool DropboxFake::Authorized(const Request& R) const {
  const std::string auth = R.Header("Authorization");
  if (!StartsStr("Bearer ", auth)) return false;
  // Only tokens that Token issued are accepted; substr(7) drops the "Bearer " prefix.
  return std::find(FAccessTokens.begin(), FAccessTokens.end(), auth.substr(7)) !=
         FAccessTokens.end();
}

DropboxFake::Reply DropboxFake::Authorize(const Request& R) {
  const std::size_t q = R.Target.find('?');
  auto query = FormFields(q == std::string::npos ? "" : std::string_view(R.Target).substr(q + 1));
  const std::string redirect = query["redirect_uri"];
  // The client and the redirect are checked before any code is issued; a bad request gets a 400
  // text reply and no redirect.
  if (query["client_id"] != FKey || query["response_type"] != "code" || !Loopback(redirect))
    return Reply::Text(400, "Invalid client_id, response_type or redirect_uri");
  // The account owner consents at once.
  std::lock_guard lock(FLock);
  const std::string code = RandomHex(16);
  // The code remembers its redirect, so that Token can demand the same redirect_uri.
  FCodes[code] = redirect;
  // The caller's state is echoed back URL-encoded.
  return Reply::Redirect(302, redirect + "?code=" + code + "&state=" + URLEncode(query["state"]));
}

DropboxFake::Reply DropboxFake::Token(const Request& R) {
  auto form = FormFields(R.Body);
  if (form["client_id"] != FKey || form["client_secret"] != FSecret)
    return Reply::Json(400, "{\"error\": \"invalid_client\"}");
  std::lock_guard lock(FLock);
  const std::string grant = form["grant_type"];
  bool granted = false;
  if (grant == "authorization_code") {
    auto it = FCodes.find(form["code"]);
    // The grant succeeds only if the code comes with the same redirect_uri it was issued for.
    granted = it != FCodes.end() && it->second == form["redirect_uri"];
    if (it != FCodes.end()) FCodes.erase(it);  // a code is good for one try
  } else if (grant == "refresh_token") {
    granted = std::find(FRefreshTokens.begin(), FRefreshTokens.end(), form["refresh_token"]) !=
              FRefreshTokens.end();
  }
  if (!granted) return Reply::Json(400, "{\"error\": \"invalid_grant\"}");
  // Access tokens are "sl." followed by 48 hex characters.
  const std::string access = "sl." + RandomHex(24);
  FAccessTokens.push_back(access);
  std::string reply =
      "{\"access_token\": " + Quote(access) + ", \"token_type\": \"bearer\", \"expires_in\": 14400";
  // A refresh token is issued only for the authorization-code grant. A refresh grant answers a new
  // access token, and the client keeps its old refresh token.
  if (grant == "authorization_code") {
    const std::string refresh = RandomHex(24);
    FRefreshTokens.push_back(refresh);
    reply += ", \"refresh_token\": " + Quote(refresh);
  }
  return Reply::Json(200, reply + ", \"account_id\": " + Quote(kAccountID) + "}");
}

DropboxFake::Reply DropboxFake::ListFolder(const std::string& Path, std::size_t Offset) {
  // The empty path is the root and needs no entry; any other path must be an existing folder.
  if (!Path.empty()) {
    const Entry* folder = Find(Path);
    if (folder == nullptr || !folder->Folder) return Error(409, "path/not_found/");
  }
  std::vector<const Entry*> children;
  // Children are found by a full scan, in the map's order of lowercased paths.
  for (const auto& [key, e] : FEntries)
    if (LowerCase(ParentOf(e.Path)) == LowerCase(Path)) children.push_back(&e);
  std::string entries;
  // A page holds at most kPageSize entries. For the seeded root (Documents, Photos, Welcome.txt),
  // offset 0 answers two entries with cursor "2:" and has_more true, then offset 2 answers
  // Welcome.txt with "3:" and false. An offset past the end answers an empty page.
  const std::size_t end = std::min(children.size(), Offset + kPageSize);
  for (std::size_t i = Offset; i < end; ++i)
    entries += (entries.empty() ? "" : ", ") + Metadata(*children[i]);
  const bool more = end < children.size();
  return Reply::Json(200, "{\"entries\": [" + entries + "], \"cursor\": " +
                              Quote(IntToStr(static_cast<std::int64_t>(end)) + ":" + Path) +
                              ", \"has_more\": " + (more ? "true" : "false") + "}");
}

DropboxFake::Reply DropboxFake::Api(const Request& R) {
  std::lock_guard lock(FLock);
  if (!Authorized(R)) return Error(401, "invalid_access_token/");
  const std::string endpoint = R.Path().substr(3);  // without "/2/"
  if (endpoint == "users/get_current_account")
    return Reply::Json(200, "{\"account_id\": " + Quote(kAccountID) +
                                ", \"name\": {\"given_name\": \"Demo\", \"surname\": \"User\", "
                                "\"display_name\": \"Demo User\"}, \"email\": "
                                "\"demo@example.org\", \"country\": \"NL\"}");
  if (endpoint == "users/get_space_usage") {
    std::int64_t used = 0;
    // Folders hold empty content, so usage is the sum of the file sizes.
    for (const auto& [key, e] : FEntries) used += static_cast<std::int64_t>(e.Content.size());
    return Reply::Json(200, "{\"used\": " + IntToStr(used) +
                                ", \"allocation\": {\".tag\": \"individual\", \"allocated\": "
                                "2147483648}}");
  }

  // The two user endpoints above take no body; every other endpoint needs a JSON object body.
  auto body = ParseObject(R.Body);
  if (!body) return Reply::Text(400, "Error in call: request body is not JSON");
  const std::string path = TCloudBase::GetJSONProp(body.get(), "path");
  if (endpoint == "files/list_folder") return ListFolder(path, 0);
  if (endpoint == "files/list_folder/continue") {
    const std::string cursor = TCloudBase::GetJSONProp(body.get(), "cursor");
    const std::size_t colon = cursor.find(':');
    std::int64_t offset = 0;
    // The cursor is "offset:path", as ListFolder writes it. The first colon splits it, so the path
    // may itself contain colons.
    if (colon == std::string::npos || !TryStrToInt64(cursor.substr(0, colon), offset) || offset < 0)
      return Error(409, "reset/");
    return ListFolder(cursor.substr(colon + 1), static_cast<std::size_t>(offset));
  }
  if (endpoint == "files/create_folder") {
    // An existing entry of either kind blocks the new folder.
    if (Find(path) != nullptr) return Error(409, "path/conflict/folder/");
    return Reply::Json(200, Metadata(AddEntry(path, true, "")));
  }
  if (endpoint == "files/delete") {
    const Entry* e = Find(path);
    if (e == nullptr) return Error(409, "path_lookup/not_found/");
    // The reply is built before erasing, because e points into a map entry that the loop removes.
    const std::string reply = Metadata(*e);
    // The entry and everything under it go: "/documents" and keys starting with "/documents/", but
    // not "/documentsold".
    const std::string prefix = LowerCase(path) + "/";
    for (auto it = FEntries.begin(); it != FEntries.end();)
      it = it->first == LowerCase(path) || StartsStr(prefix, it->first) ? FEntries.erase(it)
                                                                        : std::next(it);
    return Reply::Json(200, reply);
  }
  if (endpoint == "files/search_v2") {
    const std::string query = LowerCase(TCloudBase::GetJSONProp(body.get(), "query"));
    const TJSONObject* options = dynamic_cast<TJSONObject*>(body->GetValue("options"));
    const std::string scope = LowerCase(TCloudBase::GetJSONProp(options, "path"));
    std::string matches;
    // The scope limits hits to entries below that folder, and an empty scope searches everything.
    // The query matches anywhere in the name, ignoring case.
    for (const auto& [key, e] : FEntries)
      if ((scope.empty() || StartsStr(scope + "/", key)) &&
          LowerCase(e.Name).find(query) != std::string::npos)
        matches += (matches.empty() ? "" : ", ") +
                   std::string(
                       "{\"match_type\": {\".tag\": \"filename\"}, \"metadata\": "
                       "{\".tag\": \"metadata\", \"metadata\": ") +
                   Metadata(e) + "}}";
    return Reply::Json(200, "{\"matches\": [" + matches + "], \"has_more\": false}");
  }
  // The remaining endpoints all need an existing entry at path.
  const Entry* e = Find(path);
  if (e == nullptr) return Error(409, "path/not_found/");
  if (endpoint == "files/get_temporary_link")
    return Reply::Json(200, "{\"metadata\": " + Metadata(*e) +
                                ", \"link\": \"https://content.dropboxapi.com/apitl/1/" +
                                RandomHex(16) + "\"}");
  const std::string key = LowerCase(path);
  if (endpoint == "sharing/list_shared_links") {
    auto it = FSharedLinks.find(key);
    const std::string links =
        it == FSharedLinks.end() ? "" : "{\"url\": " + Quote(it->second) + "}";
    return Reply::Json(200, "{\"links\": [" + links + "], \"has_more\": false}");
  }
  // sharing/create_shared_link_with_settings
  if (FSharedLinks.count(key) != 0) return Error(409, "shared_link_already_exists/");
  // Each path has at most one link, stored under its lowercased key. A second create for the same
  // path gets the 409 above, and list_shared_links answers this stored url.
  const std::string url =
      "https://www.dropbox.com/s/" + RandomHex(8) + "/" + URLEncode(e->Name) + "?dl=0";
  FSharedLinks[key] = url;
  return Reply::Json(200, "{\".tag\": " + Quote(e->Folder ? "folder" : "file") +
                              ", \"url\": " + Quote(url) + ", \"name\": " + Quote(e->Name) + "}");
}

DropboxFake::Reply DropboxFake::Upload(const Request& R) {
  std::lock_guard lock(FLock);
  if (!Authorized(R)) return Error(401, "invalid_access_token/");
  auto arg = ParseObject(R.Header("Dropbox-API-Arg"));
  if (!arg) return Reply::Text(400, "Error in call: bad Dropbox-API-Arg header");
  std::string path = TCloudBase::GetJSONProp(arg.get(), "path");
  // The path must be absolute and must not be the root itself.
  if (!StartsStr("/", path) || path.size() < 2) return Error(409, "path/malformed_path/");
  Entry* existing = Find(path);
  if (existing != nullptr && existing->Folder) return Error(409, "path/conflict/folder/");
  // Overwrite keeps the entry and its ID, replaces the content and bumps the revision.
  if (existing != nullptr && TCloudBase::GetJSONProp(arg.get(), "mode") == "overwrite") {
    existing->Content = R.Body;
    ++existing->Revision;
    return Reply::Json(200, Metadata(*existing));
  }
  if (existing != nullptr) {
    // "add" with autorename: "name (1).ext", "name (2).ext", ...
    const std::string wanted = path;
    const std::size_t dot = wanted.rfind('.');
    // The counter goes before the extension only if the last dot lies in the last segment.
    // "/Documents/Plan.txt" becomes "/Documents/Plan (1).txt" and "/a.b/notes" becomes "/a.b/notes
    // (1)"; n rises until a free name turns up.
    const std::size_t cut =
        dot != std::string::npos && dot > wanted.rfind('/') ? dot : wanted.size();
    for (int n = 1; Find(path) != nullptr; ++n)
      path = wanted.substr(0, cut) + " (" + IntToStr(n) + ")" + wanted.substr(cut);
  }
  return Reply::Json(200, Metadata(AddEntry(path, false, R.Body)));
}

DropboxFake::Reply DropboxFake::Download(const Request& R) {
  std::lock_guard lock(FLock);
  if (!Authorized(R)) return Error(401, "invalid_access_token/");
  auto arg = ParseObject(R.Header("Dropbox-API-Arg"));
  // A missing or non-JSON header, an unknown path and a folder all answer not_found.
  const Entry* e = arg ? Find(TCloudBase::GetJSONProp(arg.get(), "path")) : nullptr;
  if (e == nullptr || e->Folder) return Error(409, "path/not_found/");
  return Reply::Text(200, e->Content, "application/octet-stream");
}

}  // namespace demo
