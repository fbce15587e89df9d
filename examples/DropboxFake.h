#pragma once
// A small Dropbox service for the demo: the web, API and content hosts answered on the
// loopback over HTTPS with a certificate authority made at start-up, which the HTTP client is
// told to trust. It keeps an in-memory file tree, one application registration, the codes it
// issued and the tokens it handed out, so the demo runs the real component end to end
// without a network.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/FakeService.h"

namespace demo {

class DropboxFake {
 public:
  /// Starts the fake for the application Key and Secret and routes the service's host names
  /// to it; the file tree holds a few entries to begin with.
  DropboxFake(std::string Key, std::string Secret);
  ~DropboxFake();
  DropboxFake(const DropboxFake&) = delete;
  DropboxFake& operator=(const DropboxFake&) = delete;

  /// The number of requests the fake answered.
  std::size_t RequestCount() const { return FService->RequestCount(); }

 private:
  struct Entry {
    std::string Path;  // as shown: "/Photos/Beach.jpg"
    std::string Name;
    bool Folder = false;
    std::string Content;
    std::string ID;
    int Revision = 1;
  };
  using Reply = nephora::test::FakeReply;
  using Request = nephora::test::RecordedRequest;

  Reply Authorize(const Request& R);
  Reply Token(const Request& R);
  Reply Api(const Request& R);
  Reply Upload(const Request& R);
  Reply Download(const Request& R);

  // Under FLock.
  bool Authorized(const Request& R) const;
  Reply ListFolder(const std::string& Path, std::size_t Offset);
  Entry& AddEntry(const std::string& Path, bool Folder, std::string Content);
  Entry* Find(const std::string& Path);
  std::string NewID();

  static std::string Metadata(const Entry& E);
  static Reply Error(int Status, const std::string& Summary);

  std::string FKey, FSecret;
  std::unique_ptr<nephora::test::FakeService> FService;
  std::mutex FLock;
  std::map<std::string, Entry> FEntries;            // by lower-case path
  std::map<std::string, std::string> FCodes;        // code -> redirect address
  std::vector<std::string> FAccessTokens;           // valid access tokens
  std::vector<std::string> FRefreshTokens;          // valid refresh tokens
  std::map<std::string, std::string> FSharedLinks;  // lower-case path -> address
  int FNextID = 1;
};

}  // namespace demo
