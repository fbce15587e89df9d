/*
 * Runs a real Apache server with WebDAV for tests, over TLS on a loopback port, with Basic
 * authentication. The constructor checks that apache2 and mod_dav_fs are installed. Prepare then
 * builds a private server root (folders, a test-CA certificate, the password file) and points the
 * HTTP client at the test CA. Start writes the configuration and polls until the server answers,
 * and the constructor retries on a new port up to three times. Impl owns the temporary folder and
 * the child process. Seed drops files into the /dav folder and ErrorLog returns the server's logs.
 */
#include "support/ApacheDav.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/net/Crypto.h"
#include "platform/net/Http.h"
#include "platform/system/Files.h"
#include "support/ChildProcess.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/TestCA.h"

namespace nephora::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* kApacheBinary = "/usr/sbin/apache2";
constexpr const char* kModules = "/usr/lib/apache2/modules";
// Start waits this long for a first answer before throwing.
constexpr auto kStartLimit = 20s;
constexpr auto kStopLimit = 10s;
// A port found free can be taken before Apache binds it, so start-up is tried on up to three
// ports.
constexpr int kPortAttempts = 3;

void WriteTextFile(const std::string& Name, const std::string& Text) {
  // 0644 so the server's workers can read the file under any account.
  WriteFileAtomic(Name, Text, 0644);
}

// Hands a file or folder to the account the server's workers run as (root starts them as
// www-data; any other user runs them as itself).
void GiveToServer(const std::string& Path) {
  // Not root: the workers run as this user and already own the files.
  if (::geteuid() != 0) return;
  const passwd* pw = ::getpwnam("www-data");
  // Without a www-data account, ownership is left as it is.
  if (pw == nullptr) return;
  if (::chown(Path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
    throw std::runtime_error("Apache test server: cannot hand " + Path + " to www-data");
}

// Every path except the MIME types file lies under Root, and each module is loaded explicitly.
std::string ApacheConfig(const std::string& Root, int Port) {
  std::string c;
  c += "ServerRoot \"" + Root + "\"\n";
  c += "ServerName 127.0.0.1\n";
  c += "Listen 127.0.0.1:" + std::to_string(Port) + "\n";
  c += "PidFile \"" + Root + "/run/httpd.pid\"\n";
  c += "DefaultRuntimeDir \"" + Root + "/run\"\n";
  c += "ErrorLog \"" + Root + "/error.log\"\n";
  c += "LogLevel warn\n";
  for (const char* m :
       {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic", "alias",
        "mime", "dir", "filter", "deflate", "dav", "dav_fs", "socache_shmcb", "ssl"})
    c += std::string("LoadModule ") + m + "_module " + kModules + "/mod_" + m + ".so\n";
  // Only root can switch the workers' account, matching GiveToServer.
  if (::geteuid() == 0) c += "User www-data\nGroup www-data\n";
  // A small server: the tests send one request at a time.
  c += "StartServers 1\nServerLimit 2\nThreadLimit 8\nThreadsPerChild 8\n"
       "MinSpareThreads 1\nMaxSpareThreads 16\nMaxRequestWorkers 16\n";
  c += "TypesConfig /etc/mime.types\n";
  c += "SSLEngine on\n";
  c += "SSLCertificateFile \"" + Root + "/server.crt\"\n";
  c += "SSLCertificateKeyFile \"" + Root + "/server.key\"\n";
  c += "SSLSessionCache none\n";
  c += "DavLockDB \"" + Root + "/lock/DavLock\"\n";
  c += "DocumentRoot \"" + Root + "/htdocs\"\n";
  // The open document root the readiness probe asks for.
  c += "<Directory \"" + Root + "/htdocs\">\n  Require all granted\n</Directory>\n";
  c += "Alias /dav \"" + Root + "/dav\"\n";
  c += "<Directory \"" + Root + "/dav\">\n";
  c += "  Dav On\n  AuthType Basic\n  AuthName \"WebDAV test\"\n";
  c += "  AuthUserFile \"" + Root + "/htpasswd\"\n";
  // Every /dav request needs a user from htpasswd.
  c += "  Require valid-user\n";
  // Compresses every reply (PROPFIND included) for a client that sends Accept-Encoding.
  c += "  SetOutputFilter DEFLATE\n";
  c += "</Directory>\n";
  // /old and /moved lead to /dav with 302 and 301.
  c += "Redirect 302 /old /dav\n";
  c += "Redirect 301 /moved /dav\n";
  return c;
}

}  // namespace

// Holds the server's state; its destructor stops the process.
struct ApacheDav::Impl {
  ~Impl() { Stop(); }

  Options Opts;
  TempFolder Folder{"nephora-apache"};
  // Set by the constructor before each Start.
  int Port = 0;
  TChildProcess Server;

  bool Alive() { return Server.Alive(); }
  void Stop() { Server.Stop(kStopLimit); }

  void Prepare() {
    const std::string& root = Folder.Path();
    // mkdtemp folders are 0700: the workers must reach the files below.
    ::chmod(root.c_str(), 0755);
    // run holds the pid file, lock the DAV lock database, dav the served files.
    for (const char* sub : {"run", "lock", "htdocs", "dav"})
      std::filesystem::create_directories(root + "/" + sub);
    // The workers write the lock database and the DAV content, so both folders are handed to them.
    GiveToServer(root + "/lock");
    GiveToServer(root + "/dav");
    // A certificate issued by the test CA, written next to the configuration.
    const ServerCertificate cert = TestCA::Instance().Issue({"localhost"}, CertKind::Valid);
    WriteTextFile(root + "/server.crt", cert.CertPem);
    WriteFileAtomic(root + "/server.key", cert.KeyPem, 0600);  // read by the root parent
    // An htpasswd {SHA} entry: the user name, then the base64 of the password's SHA-1 digest.
    WriteTextFile(root + "/htpasswd",
                  Opts.UserName + ":{SHA}" + Base64EncodeBytes(SHA1Digest(Opts.Password)) + "\n");
    // The HTTP client is told to trust the test CA, so the server's certificate verifies.
    SetHttpCAFile(TestCA::Instance().CAFile());
  }

  // Starts the server on Port; false when it exited (a port taken meanwhile, say).
  bool Start() {
    const std::string& root = Folder.Path();
    // The configuration is rewritten on each attempt because the port changes.
    WriteTextFile(root + "/httpd.conf", ApacheConfig(root, Port));
    // -DFOREGROUND keeps Apache running as the child process, so Alive and Stop track it; its
    // output goes to stdout.log.
    Server.Start("Apache test server", {kApacheBinary, "-f", root + "/httpd.conf", "-DFOREGROUND"},
                 root + "/stdout.log");

    // Ready when it answers an HTTP request and is still alive (a bare connect can reach a
    // server that is about to die).
    THttpSession session("probe");
    // Each probe gives up after about a second, so many fit within the 20 s limit.
    session.Timeouts = THttpTimeouts{1000, 1000};
    const auto until = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < until) {
      // An exited server returns false so the constructor can try another port.
      if (!Alive()) return false;
      std::uint32_t error = 0;
      auto reply = THttpRequest::OpenUrl(session, "https://127.0.0.1:" + std::to_string(Port) + "/",
                                         "", 0, error);
      // Any HTTP status counts as an answer; Alive is checked again after the reply.
      if (reply && reply->StatusCode() > 0 && Alive()) return true;
      std::this_thread::sleep_for(50ms);
    }
    // The server is stopped before throwing, and its logs go into the message.
    Stop();
    throw std::runtime_error("Apache test server: no answer within 20 s\n" + Log());
  }

  std::string Log() const {
    std::string text;
    for (const char* name : {"/error.log", "/stdout.log"})
      if (FileExists(Folder.Path() + name)) text += ReadFileBytes(Folder.Path() + name);
    return text;
  }
};

ApacheDav::ApacheDav() : ApacheDav(Options()) {}

ApacheDav::ApacheDav(Options AOptions) : FImpl(std::make_unique<Impl>()) {
  FImpl->Opts = std::move(AOptions);
  // Both the binary and the DAV module must be present before anything is prepared.
  if (::access(kApacheBinary, X_OK) != 0 ||
      ::access((std::string(kModules) + "/mod_dav_fs.so").c_str(), R_OK) != 0)
    throw std::runtime_error(
        "Apache test server: apache2 is not installed (Debian package apache2; "
        "scripts/install-deps.sh installs it)");
  // Prepared once; the folder and its files serve every port attempt.
  FImpl->Prepare();
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    // A fresh port on each attempt.
    FImpl->Port = ClosedLoopbackPort();
    if (FImpl->Start()) return;
  }
  // Every attempt exited during start-up.
  throw std::runtime_error("Apache test server: it exited at start-up\n" + FImpl->Log());
}

ApacheDav::~ApacheDav() {
  // Stops the server before Impl and its folder are released.
  FImpl->Stop();
}

int ApacheDav::Port() const {
  return FImpl->Port;
}

std::string ApacheDav::Url(std::string_view Path) const {
  return "https://127.0.0.1:" + std::to_string(FImpl->Port) + std::string(Path);
}

std::string ApacheDav::DavFolder() const {
  // The folder served at /dav.
  return FImpl->Folder.Path("dav");
}

void ApacheDav::Seed(const std::string& Name, const std::string& Content) const {
  const std::string file = DavFolder() + "/" + Name;
  WriteTextFile(file, Content);
  // Handed to the workers so WebDAV requests can overwrite or delete it.
  GiveToServer(file);
}

std::string ApacheDav::ErrorLog() const {
  return FImpl->Log();
}

}  // namespace nephora::test
