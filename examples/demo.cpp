// Demo: the Dropbox component end to end. It signs in, lists the root, creates a folder,
// uploads a file with a progress bar, lists the folder, downloads the file and compares it,
// searches for it, gets a shared link and deletes what it made.
//
// Without arguments it runs against a Dropbox fake started on the loopback (HTTPS with a
// certificate authority of its own) and plays the browser's part of the sign-in itself. With
// --key and --secret of a Dropbox application it runs against the real service and opens the
// system browser for consent; the application must list the callback address it prints as a
// redirect address.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "DropboxFake.h"
#include "core/base/CloudBase.h"
#include "platform/net/Http.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "platform/system/Files.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "storage/dropbox/CloudDropBox.h"
#include "support/ServiceTest.h"

using namespace nephora;
using nephora::dropbox::TDropBoxItem;
using nephora::dropbox::TWexDropBox;

namespace {

struct Options {
  std::string Key, Secret;
  bool Real() const { return !Key.empty(); }
};

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: nephora_demo [--key APP_KEY --secret APP_SECRET]\n"
               "  without options: runs against a Dropbox fake on this machine\n"
               "  with them: runs against Dropbox; add http://127.0.0.1:8888 as a redirect\n"
               "  address of the application\n");
}

// Reads the command line; exits with status 2 on a wrong one.
Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      std::exit(0);
    }
    if ((arg == "--key" || arg == "--secret") && i + 1 < argc) {
      (arg == "--key" ? o.Key : o.Secret) = argv[++i];
      continue;
    }
    Usage(stderr);
    std::exit(2);
  }
  if (o.Key.empty() != o.Secret.empty()) {
    std::fprintf(stderr, "nephora_demo: --key and --secret go together\n");
    std::exit(2);
  }
  return o;
}

void Step(const char* Text) {
  std::printf("\n== %s\n", Text);
  std::fflush(stdout);
}

void Check(bool Ok, const std::string& What) {
  if (!Ok) throw std::runtime_error(What);
}

// The browser's part of the sign-in against the fake: the consent page answers with a
// redirect to the callback address, which is then opened as a browser would.
bool PlayBrowser(const std::string& Url) {
  std::printf("  browser opens %s\n", Url.substr(0, Url.find('?')).c_str());
  THttpSession session("nephora-demo-browser");
  const std::string rest = Url.substr(std::string_view("https://").size());
  const std::size_t slash = rest.find('/');
  THttpConnection connection(session, rest.substr(0, slash), 443);
  std::uint32_t error = 0;
  auto consent =
      THttpRequest::Open(connection, "GET", rest.substr(slash), "HTTP/1.1", hfSecure, error);
  if (consent == nullptr || consent->Send("", "") != 0 || consent->StatusCode() != 302)
    return false;
  const std::string callback = consent->HeaderValue("Location");
  if (!StartsStr("http://127.0.0.1:", callback)) return false;
  std::printf("  consent given; redirected to %s\n",
              callback.substr(0, callback.find('?')).c_str());
  auto redirect = THttpRequest::OpenUrl(session, callback, "", 0, error);
  return redirect != nullptr && redirect->StatusCode() == 200;
}

// A progress bar on one line; on a terminal it redraws in place, otherwise it prints each
// quarter.
class ProgressBar {
 public:
  void Show(std::int64_t Position, std::int64_t Total) {
    const int percent = Total > 0 ? static_cast<int>(Position * 100 / Total) : 100;
    if (percent == FLast) return;
    if (!FTerminal && percent / 25 == FLast / 25 && percent != 100) return;
    FLast = percent;
    std::string bar(30, '.');
    bar.replace(0, static_cast<std::size_t>(percent * 30 / 100), percent * 30 / 100, '#');
    std::printf("%s  [%s] %3d%%  %lld of %lld bytes%s", FTerminal ? "\r" : "", bar.c_str(), percent,
                static_cast<long long>(Position), static_cast<long long>(Total),
                FTerminal ? "" : "\n");
    if (FTerminal && percent == 100) std::printf("\n");
    std::fflush(stdout);
  }

 private:
  bool FTerminal = ::isatty(STDOUT_FILENO) != 0;
  int FLast = -1;
};

void PrintItems(const TCloudItems* Items) {
  if (Items == nullptr || Items->Count() == 0) {
    std::printf("  (empty)\n");
    return;
  }
  for (const TCloudItem* item : *Items) {
    if (item->ItemType == ciFolder)
      std::printf("  [folder] %s\n", item->FileName.c_str());
    else
      std::printf("  %-8lld %s\n", static_cast<long long>(item->Size), item->FileName.c_str());
  }
}

bool FindName(const TCloudItems* Items, const std::string& Name) {
  if (Items != nullptr)
    for (const TCloudItem* item : *Items)
      if (item->FileName == Name) return true;
  return false;
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

int Run(const Options& O) {
  std::unique_ptr<demo::DropboxFake> fake;
  std::string key = O.Key, secret = O.Secret;
  TSystemBrowserOpener previousOpener;
  if (!O.Real()) {
    // The fake knows one application, with a secret made for this run.
    key = "nephora-demo-app";
    secret = NewGUIDStringNoBraces();
    fake = std::make_unique<demo::DropboxFake>(key, secret);
    previousOpener = SetSystemBrowserOpener(&PlayBrowser);
    std::printf("Running against a Dropbox fake on the loopback (HTTPS, own CA)\n");
  } else {
    std::printf("Running against Dropbox\n");
  }

  auto box = MakeComponent<TWexDropBox>();
  box->App()->SetKey(key);
  box->App()->SetSecret(secret);
  box->ExternalBrowser = true;
  if (fake) {
    const int port = test::ClosedLoopbackPort();  // for the sign-in listener
    box->App()->SetCallBackURL("http://127.0.0.1:" + IntToStr(port));
    box->App()->CallBackPort = port;
  }
  bool connected = false, denied = false;
  box->OnConnected = [&](TObject*) { connected = true; };
  box->OnAccessDenied = [&](TObject*) { denied = true; };
  ProgressBar upBar, downBar;
  box->OnUploadProgress = [&](TObject*, const std::string&, std::int64_t Position,
                              std::int64_t Total) { upBar.Show(Position, Total); };
  box->OnDownloadProgress = [&](TObject*, const std::string&, std::int64_t Position,
                                std::int64_t Total) { downBar.Show(Position, Total); };

  Step("Sign in");
  std::printf("  callback address %s\n", box->App()->CallBackURL().c_str());
  if (!box->Connect()) {
    if (O.Real()) std::printf("  waiting for consent in the browser (5 minutes at most)\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(O.Real() ? 5 : 1);
    while (!connected && !denied && std::chrono::steady_clock::now() < deadline)
      CheckSynchronize(50);
  }
  if (fake) SetSystemBrowserOpener(previousOpener);
  Check(connected && !denied, "the sign-in did not succeed");
  box->GetAccountInfo();
  std::printf("  signed in as %s (%s)\n", box->Info()->UserName.c_str(),
              box->Info()->Country.c_str());

  Step("List the root folder");
  PrintItems(box->GetFolderList(nullptr));

  Step("Create a folder");
  const std::string folderName = fake ? "Nephora demo" : "Nephora demo " + Stamp();
  TCloudItem* folder = box->CreateFolder(nullptr, folderName);
  Check(folder != nullptr, "the folder \"" + folderName + "\" was not created");
  std::printf("  created /%s\n", folderName.c_str());

  Step("Upload a file");
  const std::string localDir = GetTempFolder() + "/nephora-demo-" + NewGUIDStringNoBraces();
  Check(ForceDirectories(localDir), "cannot make the folder " + localDir);
  struct Cleanup {
    std::string Dir;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(Dir, ignored);
    }
  } cleanup{localDir};
  const std::string fileName =
      "Gr\xC3\xBC\xC3\x9F"
      "e aus Nephora.txt";
  std::string content;
  for (int line = 0; content.size() < 1536 * 1024; ++line)
    content += "Line " + IntToStr(line) + ": the quick brown fox jumps over the lazy dog\n";
  const std::string localFile = localDir + "/" + fileName;
  WriteFileAtomic(localFile, content, 0600);
  TCloudItem* uploaded = box->Upload(folder, localFile);
  Check(uploaded != nullptr, "the upload was refused");
  std::printf("  uploaded %s (%lld bytes)\n", uploaded->FileName.c_str(),
              static_cast<long long>(uploaded->Size));

  Step("List the new folder");
  const TCloudItems* listed = box->GetFolderList(folder);
  PrintItems(listed);
  Check(FindName(listed, fileName), "the uploaded file is not listed");

  Step("Download the file and compare");
  const std::string copy = localDir + "/downloaded.txt";
  Check(box->Download(uploaded, copy), "the download failed");
  Check(ReadFileBytes(copy) == content, "the downloaded copy differs from the original");
  std::printf("  %zu bytes, identical\n", content.size());

  Step("Search");
  // The service indexes a new file within seconds, not at once: ask again for a while.
  const std::string query =
      "gr\xC3\xBC\xC3\x9F"
      "e";
  const TCloudItems* found = nullptr;
  for (int attempt = 0; attempt < (fake ? 1 : 20); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(3));
    found = box->Search("", query);
    if (FindName(found, fileName)) break;
  }
  PrintItems(found);
  Check(FindName(found, fileName), "the search did not find the file");

  Step("Get a shared link");
  const std::string link = box->GetShare(static_cast<TDropBoxItem*>(uploaded));
  Check(!link.empty(), "no shared link");
  std::printf("  %s\n", link.c_str());

  Step("Delete the file and the folder");
  Check(box->Delete(uploaded), "the file was not deleted");
  Check(box->Delete(folder), "the folder was not deleted");
  const TCloudItems* after = box->GetFolderList(nullptr);
  PrintItems(after);
  Check(!FindName(after, folderName), "the folder is still listed");

  if (fake) std::printf("\nThe fake answered %zu requests.\n", fake->RequestCount());
  std::printf("Demo finished: every step succeeded.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\ndemo failed: %s\n", e.what());
    return 1;
  }
}
