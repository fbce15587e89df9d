#pragma once
// Apache httpd with mod_dav on 127.0.0.1: the plain WebDAV peer of the WebDAV tests.
//
// Each instance writes a configuration into a temporary folder and starts the Debian package's
// server (apache2) on a free loopback port: HTTPS with a certificate of the test CA, a WebDAV
// folder "/dav/" behind Basic authentication (one user), gzip replies through mod_deflate for
// clients that ask, and two redirects ("/old" answers 302, "/moved" 301, both to "/dav").
// The start is bounded; a missing package or a server that does not come up raises
// std::runtime_error with the reason. The destructor stops the server (SIGTERM, then SIGKILL
// after a bounded wait) and removes the folder.

#include <memory>
#include <string>
#include <string_view>

namespace nephora::test {

class ApacheDav {
 public:
  struct Options {
    std::string UserName = "alice";
    std::string Password = "wonderland";
  };

  ApacheDav();
  explicit ApacheDav(Options AOptions);
  ~ApacheDav();
  ApacheDav(const ApacheDav&) = delete;
  ApacheDav& operator=(const ApacheDav&) = delete;

  int Port() const;
  /// "https://127.0.0.1:<port>" followed by Path.
  std::string Url(std::string_view Path = "") const;
  /// The local folder served as "/dav/"; tests may seed files into it (the server reads them).
  std::string DavFolder() const;
  /// Writes a file into the WebDAV folder, readable and writable by the server.
  void Seed(const std::string& Name, const std::string& Content) const;
  /// The server's error log so far (for failure messages).
  std::string ErrorLog() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> FImpl;
};

}  // namespace nephora::test
