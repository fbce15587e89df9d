#include "support/DavPeers.h"

#include <curl/curl.h>
#include <openssl/rand.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/net/Http.h"
#include "platform/system/Files.h"
#include "support/ChildProcess.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/TestCA.h"

extern char** environ;

namespace nephora::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* kPython = "/usr/bin/python3";
constexpr auto kPeerStartLimit = 20s;
constexpr int kPeerPortAttempts = 3;
constexpr long kRequestLimitMs = 30000;

// Runs a module as its __main__ and exits once the process that started it is gone, so a test
// program that crashed or was killed leaves no server behind. argv: parent pid, module, args.
// The server's storage is thrown away with its folder, so its writes are not forced to disk:
// each fsync of a PUT, MKCOL or DELETE costs tens of milliseconds on a disk-backed /tmp.
constexpr const char* kLauncher = R"(import os, runpy, sys, threading, time
os.fsync = lambda fd: None
parent = int(sys.argv[1])
def watch():
    while os.getppid() == parent:
        time.sleep(0.3)
    os._exit(1)
threading.Thread(target=watch, daemon=True).start()
sys.argv = sys.argv[2:]
runpy.run_module(sys.argv[0], run_name="__main__", alter_sys=True)
)";

// A clear failure, instead of a server that never answers, when the package is missing.
void RequireInstalled(const std::string& Server, const std::string& Program,
                      const std::string& Package) {
  if (!FileExists(Program) || !FileExists(kPython))
    throw std::runtime_error(Server + " test server: " + Program + " or " + kPython +
                             " is missing (Debian package " + Package +
                             "; scripts/install-deps.sh installs it)");
}

std::string RandomPassword() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("DAV peer: no random bytes");
  static const char hex[] = "0123456789abcdef";
  std::string text = "pw-";
  for (unsigned char b : bytes) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

std::string XmlEscape(const std::string& Text) {
  std::string out;
  for (char ch : Text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

void ReplaceAll(std::string& Text, std::string_view From, const std::string& To) {
  for (std::size_t at = Text.find(From); at != std::string::npos;
       at = Text.find(From, at + To.size()))
    Text.replace(at, From.size(), To);
}

// The value of a header line "Name: value" (name in any letter case), or nothing.
bool HeaderValue(std::string_view Line, std::string_view Name, std::string& Value) {
  if (Line.size() <= Name.size() || Line[Name.size()] != ':') return false;
  for (std::size_t i = 0; i < Name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(Line[i])) != Name[i]) return false;
  Line.remove_prefix(Name.size() + 1);
  while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n' || Line.back() == ' '))
    Line.remove_suffix(1);
  Value = std::string(Line);
  return true;
}

size_t CollectBody(char* Data, size_t Size, size_t Count, void* Reply) {
  static_cast<TDavPeerReply*>(Reply)->Body.append(Data, Size * Count);
  return Size * Count;
}

size_t CollectHeader(char* Data, size_t Size, size_t Count, void* Reply) {
  auto* reply = static_cast<TDavPeerReply*>(Reply);
  const std::string_view line(Data, Size * Count);
  // A new status line (after a 100 Continue) starts the headers afresh.
  if (line.substr(0, 5) == "HTTP/") reply->ETag.clear(), reply->ContentType.clear();
  HeaderValue(line, "etag", reply->ETag) || HeaderValue(line, "content-type", reply->ContentType);
  return Size * Count;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct TRequest {
  std::string Method;
  std::string Url;
  std::string User;
  std::string Password;
  std::string CAFile;
  std::string Body;
  std::vector<std::string> Headers;
  long LimitMs = kRequestLimitMs;
};

// One request on the peer's handle, its options set afresh: no proxy, the test CA only,
// HTTP/1.1, bounded. The handle keeps its open connections and TLS sessions between requests,
// so that a test's setup does not pay a new handshake each time.
TDavPeerReply Perform(CURL* c, const TRequest& R) {
  curl_easy_reset(c);
  TDavPeerReply reply;
  curl_slist* raw = nullptr;
  for (const std::string& h : R.Headers) raw = curl_slist_append(raw, h.c_str());
  raw = curl_slist_append(raw, "Expect:");  // Radicale speaks HTTP/1.0
  std::unique_ptr<curl_slist, CurlDeleter> headers(raw);
  curl_easy_setopt(c, CURLOPT_URL, R.Url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, R.Method.c_str());
  if (R.Method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (!R.Body.empty() || R.Method == "PUT") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, R.Body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(R.Body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, R.LimitMs);
  if (!R.CAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, R.CAFile.c_str());
  if (!R.User.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, R.User.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, R.Password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &reply);
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK)
    throw std::runtime_error("DAV peer: " + R.Method + " " + R.Url + ": " + curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  reply.Status = static_cast<int>(status);
  return reply;
}

}  // namespace

// The server process and its folder.
struct TDavPeer::Process {
  TempFolder Folder{"nephora-davpeer"};
  std::mutex ClientLock;  // the start's probes may run on another thread than the tests
  std::unique_ptr<CURL, CurlDeleter> Client{curl_easy_init()};
  TChildProcess Server;  // declared last: stopped before the folder goes

  TDavPeerReply Perform(const TRequest& R) {
    std::lock_guard lock(ClientLock);
    if (!Client) throw std::runtime_error("DAV peer: curl_easy_init failed");
    return nephora::test::Perform(Client.get(), R);
  }

  std::string LogFile() const { return Folder.Path("server.log"); }
  std::string Log() const { return FileExists(LogFile()) ? ReadFileBytes(LogFile()) : ""; }

  void Spawn(const std::string& What, const std::string& Module,
             const std::vector<std::string>& Args) {
    // The server's own environment, with HOME in the folder (Radicale reads ~/.config).
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string_view(*e).substr(0, 5) != "HOME=") env.emplace_back(*e);
    env.push_back("HOME=" + Folder.Path());
    std::vector<std::string> args{kPython, "-c", kLauncher, std::to_string(::getpid()), Module};
    args.insert(args.end(), Args.begin(), Args.end());
    Server.Start(What, args, LogFile(), env);
  }
};

TDavPeer::TDavPeer() : FPassword(RandomPassword()), FProcess(std::make_unique<Process>()) {}

TDavPeer::~TDavPeer() {
  // A held server would only take SIGTERM once it runs again.
  if (FHeld) Hold(false);
  // Its data goes with the folder: no need to wait for a graceful shutdown (Xandikos takes
  // half a second over it).
  FProcess->Server.Stop(std::chrono::milliseconds(50));
}

void TDavPeer::Hold(bool Value) {
  const pid_t pid = FProcess->Server.Pid();
  if (pid <= 0 || Value == FHeld) return;
  if (::kill(pid, Value ? SIGSTOP : SIGCONT) != 0)
    throw std::runtime_error(FName + ": cannot " + (Value ? "hold" : "release") + " the server");
  FHeld = Value;
}

const std::string& TDavPeer::Folder() const {
  return FProcess->Folder.Path();
}

std::string TDavPeer::Url(std::string_view Path) const {
  return FBaseURL + std::string(Path);
}

std::string TDavPeer::ServerLog() const {
  return FProcess->Log();
}

void TDavPeer::Launch(const std::string& Module, const std::vector<std::string>& Args,
                      const std::string& ConfigName, const std::string& ConfigText) {
  for (int attempt = 0; attempt < kPeerPortAttempts; ++attempt) {
    FPort = ClosedLoopbackPort();
    FBaseURL = FScheme + "://127.0.0.1:" + std::to_string(FPort);
    std::vector<std::string> args = Args;
    for (std::string& a : args) ReplaceAll(a, "{PORT}", std::to_string(FPort));
    if (!ConfigName.empty()) {
      std::string text = ConfigText;
      ReplaceAll(text, "{PORT}", std::to_string(FPort));
      WriteFileAtomic(FProcess->Folder.Path(ConfigName), text, 0600);
    }
    FProcess->Spawn(Name() + " test server", Module, args);

    // Ready when it answers an HTTP request and is still alive: a bare connect can reach a
    // server that is about to die (its port taken meanwhile, say).
    const auto until = std::chrono::steady_clock::now() + kPeerStartLimit;
    bool exited = false;
    while (std::chrono::steady_clock::now() < until) {
      if (!FProcess->Server.Alive()) {
        exited = true;
        break;
      }
      try {
        TRequest probe{"GET", Url("/"), "", "", FCAFile, "", {}, 1000};
        if (FProcess->Perform(probe).Status > 0 && FProcess->Server.Alive()) return;
      } catch (const std::runtime_error&) {
      }
      std::this_thread::sleep_for(50ms);
    }
    if (!exited) {
      FProcess->Server.Stop();
      throw std::runtime_error(Name() + " test server: no answer within 20 s\n" + ServerLog());
    }
  }
  throw std::runtime_error(Name() + " test server: it exited at start-up\n" + ServerLog());
}

TDavPeerReply TDavPeer::Send(const std::string& Method, const std::string& Path,
                             const std::string& Body, const std::string& ContentType,
                             const std::vector<std::string>& Headers) {
  TRequest r;
  r.Method = Method;
  r.Url = Path.rfind("http://", 0) == 0 || Path.rfind("https://", 0) == 0 ? Path : Url(Path);
  r.User = FUser;
  r.Password = FPassword;
  r.CAFile = FCAFile;
  r.Body = Body;
  r.Headers = Headers;
  r.LimitMs = RequestLimitMs;
  // curl would otherwise label a body as a form.
  r.Headers.push_back(ContentType.empty() ? "Content-Type:" : "Content-Type: " + ContentType);
  return FProcess->Perform(r);
}

int TDavPeer::MakeCalendar(const std::string& Path, const std::string& DisplayName,
                           const std::vector<std::string>& Components) {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
      "<D:set><D:prop><D:displayname>" +
      XmlEscape(DisplayName) + "</D:displayname><C:supported-calendar-component-set>";
  for (const std::string& c : Components) body += "<C:comp name=\"" + XmlEscape(c) + "\"/>";
  body += "</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>";
  return Send("MKCALENDAR", Path, body, "application/xml; charset=utf-8").Status;
}

int TDavPeer::MakeAddressBook(const std::string& Path, const std::string& DisplayName) {
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<D:mkcol xmlns:D=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\">"
      "<D:set><D:prop><D:resourcetype><D:collection/><CR:addressbook/></D:resourcetype>"
      "<D:displayname>" +
      XmlEscape(DisplayName) + "</D:displayname></D:prop></D:set></D:mkcol>";
  return Send("MKCOL", Path, body, "application/xml; charset=utf-8").Status;
}

int TDavPeer::Put(const std::string& Path, const std::string& Body,
                  const std::string& ContentType) {
  return Send("PUT", Path, Body, ContentType).Status;
}

TDavPeerReply TDavPeer::Get(const std::string& Path) {
  return Send("GET", Path);
}

int TDavPeer::Delete(const std::string& Path) {
  return Send("DELETE", Path).Status;
}

// ---- Radicale -------------------------------------------------------------------------------

TRadicalePeer::TRadicalePeer(bool TrustItsCA) {
  FName = "Radicale";
  RequireInstalled("Radicale", "/usr/bin/radicale", "radicale");
  FScheme = "https";
  FCalendarHome = FAddressBookHome = FPrincipalPath;
  const std::string root = Folder();
  const ServerCertificate cert = TestCA::Instance().Issue({"localhost"}, CertKind::Valid);
  WriteFileAtomic(root + "/server.crt", cert.CertPem, 0600);
  WriteFileAtomic(root + "/server.key", cert.KeyPem, 0600);
  // A throwaway password in a private folder: plain text is enough here.
  WriteFileAtomic(root + "/htpasswd", FUser + ":" + FPassword + "\n", 0600);
  std::filesystem::create_directories(root + "/collections");
  FCAFile = TestCA::Instance().CAFile();
  if (TrustItsCA) SetHttpCAFile(FCAFile);
  // Without [auth] Radicale would accept any password; the failed-login delay slows tests.
  const std::string config =
      "[server]\nhosts = 127.0.0.1:{PORT}\nssl = True\ncertificate = " + root +
      "/server.crt\nkey = " + root +
      "/server.key\n"
      "[auth]\ntype = htpasswd\nhtpasswd_filename = " +
      root +
      "/htpasswd\nhtpasswd_encryption = plain\ndelay = 0\n"
      "[rights]\ntype = owner_only\n"
      "[storage]\nfilesystem_folder = " +
      root +
      "/collections\n"
      "[web]\ntype = none\n"
      "[logging]\nlevel = warning\n";
  Launch("radicale", {"--config", root + "/radicale.conf"}, "radicale.conf", config);
}

TRadicalePeer::~TRadicalePeer() = default;

// ---- Xandikos -------------------------------------------------------------------------------

TXandikosPeer::TXandikosPeer() {
  FName = "Xandikos";
  RequireInstalled("Xandikos", "/usr/bin/xandikos", "xandikos");
  FScheme = "http";
  FCalendarHome = FPrincipalPath + "calendars/";
  FAddressBookHome = FPrincipalPath + "contacts/";
  FDefaultCalendar = FCalendarHome + "calendar/";
  FDefaultAddressBook = FAddressBookHome + "addressbook/";
  Launch("xandikos", {"-d", Folder() + "/data", "-l", "127.0.0.1", "-p", "{PORT}",
                      "--current-user-principal", FPrincipalPath, "--defaults"});
}

TXandikosPeer::~TXandikosPeer() = default;

std::unique_ptr<TDavPeer> StartRadicale() {
  return std::make_unique<TRadicalePeer>();
}

std::unique_ptr<TDavPeer> StartXandikos() {
  return std::make_unique<TXandikosPeer>();
}

std::vector<std::pair<std::string, std::unique_ptr<TDavPeer> (*)()>> DavPeerStarters() {
  return {{"Radicale", &StartRadicale}, {"Xandikos", &StartXandikos}};
}

}  // namespace nephora::test
