#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/EchoForms.h"
#include "core/base/CloudBase.h"
#include "core/base/CloudLog.h"
#include "core/convert/CloudEncoders.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/TempFolder.h"
#include "webdav/protocol/CloudWebDavClient.h"

namespace nephora {
namespace {

using test::EchoForm;
using test::EchoForms;
using test::EverySecret;
using test::HeldSecret;
using test::JsonEscapedAll;
using test::LowerPercent;
using test::RunLeftInClear;
using test::UrlSafeBase64;

class TLoggingService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TLoggingService"; }
  using TCloudBase::CheckLog;
  using TCloudBase::Log;
  using TCloudBase::LogBody;
  using TCloudBase::TWithholdLogBodies;
  void SetTokens(const std::string& Access, const std::string& Refresh) {
    FToken_Access = Access;
    FToken_Refresh = Refresh;
  }
};

// A temporary documents folder, a fixed clock at 2015-03-08 07:05:09 local and a zone.
class LogTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) { return ReadFileBytes(FDir + "/" + name); }

  test::TempFolder FTemp{"nephora-log"};
  const std::string FDir = FTemp.Path();
  test::ScopedEnv FDocuments{"XDG_DOCUMENTS_DIR", FDir.c_str()};
  test::ScopedTimeZone FZone{"Europe/Brussels"};
  test::FixedClock FClock{EncodeDateTime(2015, 3, 8, 6, 5, 9, 0)};  // 07:05:09 in Brussels
};

TEST_F(LogTest, DefaultFileInTheDocumentsFolderWithTheExactLineFormat) {
  auto service = MakeComponent<TLoggingService>();
  EXPECT_FALSE(service->CheckLog());
  service->Logging = true;
  EXPECT_TRUE(service->CheckLog());
  service->Log("HTTPS GET: https://example.com/a");
  service->Log("reply\r\nsecond line");
  EXPECT_EQ(Read("TLoggingService.LOG"),
            "20150308T070509:HTTPS GET: https://example.com/a\r\n"
            "20150308T070509:reply\r\nsecond line\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((FDir + "/TLoggingService.LOG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogTest, NamesWithAFolderAreUsedAsTheyStand) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  ASSERT_TRUE(ForceDirectories(FDir + "/sub"));
  struct Case {
    std::string name;
    std::string path;
  } const cases[] = {
      {FDir + "/sub/a.log", FDir + "/sub/a.log"},
      {FDir + "\\sub\\b.log", FDir + "/sub/b.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->LogFileName = c.name;
    service->Log("x");
    EXPECT_EQ(ReadFileBytes(c.path), "20150308T070509:x\r\n");
  }
}

TEST_F(LogTest, NothingIsWrittenWhenOffOrWhenTheFileCannotBeOpened) {
  auto service = MakeComponent<TLoggingService>();
  service->Log("off");
  service->Logging = true;
  service->LogFileName.clear();
  EXPECT_FALSE(service->CheckLog());
  service->Log("no name");
  EXPECT_TRUE(std::filesystem::is_empty(FDir));

  // A folder in the way, and a folder that does not exist: silently skipped.
  ASSERT_TRUE(ForceDirectories(FDir + "/blocked.log"));
  service->LogFileName = FDir + "/blocked.log";
  EXPECT_NO_THROW(service->Log("x"));
  service->LogFileName = FDir + "/missing/x.log";
  EXPECT_NO_THROW(service->Log("x"));
  EXPECT_FALSE(FileExists(FDir + "/missing/x.log"));
}

TEST_F(LogTest, StreamContentIsLoggedAndTheStreamLeftAtItsEnd) {
  auto service = MakeComponent<TLoggingService>();
  TStringStream stream("{\"name\":\"a\"}");
  stream.SetPosition(3);
  service->Log("HTTPS GET RESULT:", stream);  // logging off: not read, still moved
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_TRUE(std::filesystem::is_empty(FDir));

  service->Logging = true;
  stream.SetPosition(3);
  service->Log("HTTPS GET RESULT:", stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(Read("TLoggingService.LOG"), "20150308T070509:HTTPS GET RESULT:{\"name\":\"a\"}\r\n");
}

TEST_F(LogTest, BodiesOfTokenRepliesAreWithheld) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  TStringStream stream("{\"access_token\":\"abc\",\"expires_in\":3600}");
  {
    TLoggingService::TWithholdLogBodies withhold(*service);
    service->LogBody("HTTPS POST RESULT:", "{\"expires_in\":3600}");
    service->Log("HTTPS GET RESULT:", stream);
    service->Log("HTTPS POST RES:200");
  }
  EXPECT_EQ(stream.Position(), stream.Size());
  service->LogBody("HTTPS POST RESULT:", "{\"expires_in\":3600}");
  EXPECT_EQ(Read("TLoggingService.LOG"),
            "20150308T070509:HTTPS POST RESULT:<not logged>\r\n"
            "20150308T070509:HTTPS GET RESULT:<not logged>\r\n"
            "20150308T070509:HTTPS POST RES:200\r\n"
            "20150308T070509:HTTPS POST RESULT:{\"expires_in\":3600}\r\n");
}

TEST_F(LogTest, LinesAreMaskedAndInvalidTextReplaced) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  service->Log("HTTPS GET: api.example.com/1/me?access_token=abc&x=\xFF");
  EXPECT_EQ(Read("TLoggingService.LOG"),
            "20150308T070509:HTTPS GET: api.example.com/1/me?access_token=***&x=\xEF\xBF\xBD\r\n");
}

// Every secret the component holds is masked by its value wherever it stands: echoed in a
// reply, in a header line under any name, in a camelCase member, percent- or JSON-encoded.
TEST_F(LogTest, SecretsHeldAreMaskedByValue) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  service->App()->SetKey("K3Y-abc");
  service->App()->SetSecret("s&cret/9");
  service->SetTokens("ya29.ACCESS", "1//REFRESH");
  service->Log(R"(HTTPS POST RESULT:{"error":{"message":"Bad key K3Y-abc"}})");
  service->Log("HTTPS POST RESULT:{\"sessionInfo\":{\"bearer\":\"ya29.ACCESS\"}}");
  service->Log("Authorization: Bearer ya29.ACCESS\r\nX-Goog-Trace: 1//REFRESH");
  service->Log("HTTPS GET: api.example.com/x?state=s%26cret%2F9&a=1");
  service->Log(R"(reply: {"note":"s&cret\/9 and s&cret/9"})");
  service->Log("short values are left to the names: abc");
  const std::string log = Read("TLoggingService.LOG");
  for (const char* secret : {"K3Y", "ya29", "REFRESH", "cret"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }
  EXPECT_NE(log.find(R"({"error":{"message":"Bad key ***"}})"), std::string::npos) << log;
  EXPECT_NE(log.find("Authorization: ***\r\nX-Goog-Trace: ***"), std::string::npos) << log;
  EXPECT_NE(log.find("?state=***&a=1"), std::string::npos) << log;
  EXPECT_NE(log.find("left to the names: abc"), std::string::npos) << log;
}

// A component that holds every kind of secret: the application's key and secret, an access
// and a refresh token, and secrets of its own (a session token, a password, a passphrase, a
// token), named for the log as a data store names them.
class TEchoService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TEchoService"; }
  void AfterConstruction() override {
    TCloudBase::AfterConstruction();
    internal::AddLogSecret(*this, Session);
    internal::AddLogSecret(*this, Password);
    internal::AddLogSecret(*this, Passphrase);
    internal::AddLogSecret(*this, Token);
  }
  void SetTokens(const std::string& Access, const std::string& Refresh) {
    FToken_Access = Access;
    FToken_Refresh = Refresh;
  }
  using TCloudBase::Log;
  std::string Session;
  std::string Password;
  std::string Passphrase;
  std::string Token;
};

// The lines of a log, each without its time stamp (the lines that continue an entry have none).
std::vector<std::string> LinesWithoutStamps(const std::string& Log) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < Log.size();) {
    const std::size_t end = std::min(Log.find("\r\n", pos), Log.size());
    std::string line = Log.substr(pos, end - pos);
    const bool stamped = line.size() >= 16 && line[8] == 'T' && line[15] == ':' &&
                         std::all_of(line.begin(), line.begin() + 8, ::isdigit) &&
                         std::all_of(line.begin() + 9, line.begin() + 15, ::isdigit);
    lines.push_back(stamped ? line.substr(16) : line);
    pos = end + 2;
  }
  return lines;
}

// Gives Service every secret of EverySecret.
std::vector<HeldSecret> HoldEverySecret(TEchoService& Service) {
  const std::vector<HeldSecret> secrets = EverySecret();
  Service.App()->SetKey(secrets[0].value);
  Service.App()->SetSecret(secrets[1].value);
  Service.SetTokens(secrets[2].value, secrets[3].value);
  Service.Session = secrets[4].value;
  Service.Password = secrets[5].value;
  Service.Passphrase = secrets[6].value;
  Service.Token = secrets[7].value;
  return secrets;
}

// Each secret a component holds, echoed by a reply logged at llDetail in each form a reply
// may echo it in, is masked: no run of 8 of its characters (or of the form's) stays in the
// log, and the text around it on the same lines does.
TEST(LogEchoTest, EverySecretHeldIsMaskedInEachFormAReplyEchoes) {
  test::TempFolder temp{"nephora-log-echo"};
  test::FakeService fake;
  auto service = MakeComponent<TEchoService>();
  service->Logging = true;
  service->LogLevel = llDetail;
  service->LogFileName = temp.Path("echo.log");
  const std::vector<HeldSecret> secrets = HoldEverySecret(*service);
  const std::string key = secrets[0].value, secret = secrets[1].value;

  // A form: the secret as the reply writes it (a cut one with its line break), the reply
  // around it, and the lines the log holds of the reply.
  using Text = std::function<std::string(const std::string&)>;
  struct Form {
    std::string name;
    Text encode;
    Text reply;
    std::vector<std::string> lines;
  };
  const Text echo = [](const std::string& f) { return "echo: " + f + " :end"; };
  const std::vector<std::string> masked = {"echo: *** :end"};
  const std::vector<std::string> maskedCut = {"echo: ***", "*** :end"};
  const auto cut = [](const std::string& f, std::size_t at) {
    return f.substr(0, at) + "\r\n" + f.substr(at);
  };
  std::vector<Form> forms;
  for (const EchoForm& f : EchoForms()) forms.push_back({f.name, f.encode, echo, masked});
  const Form inContext[] = {
      {"percent, lower-case hex, in a Location line",
       LowerPercent,
       [](const std::string& f) {
         return "HTTP/1.1 302 Found\r\nLocation: https://cb.example/done?state=" + f + "&keep=1";
       },
       {"HTTP/1.1 302 Found", "Location: https://cb.example/done?state=***&keep=1"}},
      {"JSON-escaped, \\u003c too",
       JsonEscapedAll,
       [](const std::string& f) { return "{\"echo\":\"" + f + "\",\"n\":1}"; },
       {"{\"echo\":\"***\",\"n\":1}"}},
      {"percent-encoded in a JSON string",
       [](const std::string& s) {
         std::string f;
         for (const char c : URLEncodeSlash(s))
           f += c == '/' ? std::string("\\/") : std::string(1, c);
         return f;
       },
       [](const std::string& f) { return "{\"next\":\"https:\\/\\/cb.example\\/?s=" + f + "\"}"; },
       {"{\"next\":\"https:\\/\\/cb.example\\/?s=***\"}"}},
      {"cut in the middle", [&](const std::string& s) { return cut(s, s.size() / 2); }, echo,
       maskedCut},
      {"cut after its first 8", [&](const std::string& s) { return cut(s, 8); }, echo, maskedCut},
      {"cut before its last 8", [&](const std::string& s) { return cut(s, s.size() - 8); }, echo,
       maskedCut},
      {"cut between indented lines",
       [](const std::string& s) { return "\r\n  " + s.substr(0, 10) + " \r\n\t" + s.substr(10); },
       echo,
       {"echo: ", "  *** ", "\t*** :end"}},
      {"base64, cut",
       [&](const std::string& s) {
         const std::string b = Base64Encode(s);
         return cut(b, b.size() / 2);
       },
       echo, maskedCut},
  };
  forms.insert(forms.end(), std::begin(inContext), std::end(inContext));

  struct Echo {
    std::string name;
    std::vector<std::string> secrets;
    std::string form;
    std::string reply;
    std::vector<std::string> lines;
  };
  // The Basic credential's base64 of "key:secret", outside an Authorization line.
  const std::string pair = key + ":" + secret;
  std::vector<Echo> echoes = {
      {"base64 of key:secret",
       {key, secret},
       Base64Encode(pair),
       "echo: Basic " + Base64Encode(pair) + " :end",
       {"echo: Basic *** :end"}},
      {"URL-safe base64 of key:secret",
       {key, secret},
       UrlSafeBase64(pair),
       echo(UrlSafeBase64(pair)),
       masked},
  };
  for (const HeldSecret& s : secrets) {
    for (const Form& f : forms) {
      const std::string form = f.encode(s.value);
      if (form.empty()) continue;  // not a form of this secret
      echoes.push_back(
          {std::string(s.name) + ", " + f.name, {s.value}, form, f.reply(form), f.lines});
    }
  }

  test::FakeRoute& route = fake.On("POST", "/echo");  // the replies in order
  for (const Echo& e : echoes) route.Reply(test::FakeReply::Text(200, e.reply));
  for (const Echo& e : echoes) {
    SCOPED_TRACE(e.name);
    DeleteFile(service->LogFileName);
    std::string reply;
    EXPECT_EQ(service->HttpsPost("api.fake.test", "/echo", {}, "x", reply), 200);
    std::vector<std::string> expected = {"HTTPS POST: api.fake.test/echo", "HTTPS POST RES:200",
                                         "HTTPS POST RESULT:" + e.lines.front()};
    expected.insert(expected.end(), e.lines.begin() + 1, e.lines.end());
    EXPECT_EQ(LinesWithoutStamps(ReadFileBytes(service->LogFileName)), expected);
    // No run of 8 characters of the secret, nor of the form it was echoed in.
    const std::string log = ReadFileBytes(service->LogFileName);
    std::vector<std::string> texts = e.secrets;
    texts.push_back(e.form);
    EXPECT_EQ(RunLeftInClear(log, texts), "") << log;
  }
}

// Each form of each secret, cut over two lines at every byte (inside an escape, a UTF-8
// character, a base64 quartet), is masked on both lines; so is a secret's base64 inside a
// longer base64 text, at each alignment ("user:token" too), cut or not.
TEST(LogEchoTest, EachFormCutOverTwoLinesAtEveryByteIsMasked) {
  test::TempFolder temp{"nephora-log-cut"};
  auto service = MakeComponent<TEchoService>();
  service->Logging = true;
  service->LogFileName = temp.Path("cut.log");
  using Text = std::function<std::string(const std::string&)>;
  struct Form {
    std::string name;
    Text encode;
    std::size_t margin;  // bytes at each end of the form that may stand for other text
  };
  std::vector<Form> forms;
  for (const EchoForm& f : EchoForms()) forms.push_back({f.name, f.encode, 0});
  const Form inBase64[] = {
      {"base64 of it and more", [](const std::string& s) { return Base64Encode(s + "!!"); }, 8},
      {"base64 of it one byte in", [](const std::string& s) { return Base64Encode("<" + s + ">"); },
       8},
      {"URL-safe base64 of it two bytes in",
       [](const std::string& s) { return UrlSafeBase64("<<" + s); }, 8},
      {"base64 of user:it", [](const std::string& s) { return Base64Encode("user:" + s); }, 8},
  };
  forms.insert(forms.end(), std::begin(inBase64), std::end(inBase64));

  int failures = 0;
  for (const HeldSecret& s : HoldEverySecret(*service)) {
    for (const Form& f : forms) {
      const std::string form = f.encode(s.value);
      if (form.empty()) continue;  // not a form of this secret
      const std::vector<std::string> texts = {s.value,
                                              form.substr(f.margin, form.size() - 2 * f.margin)};
      for (std::size_t at = 0; at < form.size() && failures < 10; ++at) {
        // at 0: not cut.
        const std::string echoed = at == 0 ? form : form.substr(0, at) + "\r\n" + form.substr(at);
        DeleteFile(service->LogFileName);
        service->Log("echo: " + echoed + " :end");
        const std::string log = ReadFileBytes(service->LogFileName);
        const std::vector<std::string> lines = LinesWithoutStamps(log);
        const std::string run = RunLeftInClear(log, texts);
        const bool aroundKept = lines.size() == (at == 0 ? 1u : 2u) &&
                                lines.front().rfind("echo: ", 0) == 0 && lines.back().size() >= 5 &&
                                lines.back().compare(lines.back().size() - 5, 5, " :end") == 0 &&
                                log.find("***") != std::string::npos;
        if (!run.empty() || !aroundKept) {
          ++failures;
          ADD_FAILURE() << s.name << ", " << f.name << ", cut after " << at << ": "
                        << (run.empty() ? "the text around it changed" : run) << "\n"
                        << log;
        }
      }
    }
  }
}

// A secret that ends in what could open an escape ("&name", "\\", "%X") is masked whole in
// each form, wherever the text after it opens no escape with that end (a blank, a line end,
// the end of the text, another parameter); a short one (4 to 7 bytes) too. Where the text
// after it does complete an escape, no run of 8 of a long one is left.
TEST(LogEchoTest, SecretsEndingInWhatCouldOpenAnEscapeAreMaskedWhole) {
  struct Ending {
    const char* end;
    const char* shortOne;   // a secret of 4 to 7 bytes with that end
    const char* completes;  // text that completes the escape the end opens
  } const endings[] = {
      {"&T0ken", "A&T0ken", ";"}, {"&amp", "Ab&amp", ";"}, {"&#4", "Ab&#4", "1;"},
      {"&#x4", "Ab&#x4", "1;"},   {"\\", "Abc\\", "n"},    {"\\u00", "A\\u00", "41"},
      {"%4", "Abc%4", "1"},       {"%", "Abc%", "41"},
  };
  struct Context {
    const char* name;
    std::string before, after;
  } const contexts[] = {
      {"before a blank", "echo: ", " :end"},
      {"at a line end", "echo: ", "\r\nnext line"},
      {"at the end of the text", "echo: ", ""},
      {"before another parameter", "/cb?state=", "&keep=1"},
  };
  int failures = 0;
  for (const Ending& e : endings) {
    for (const std::string& secret :
         {std::string(e.shortOne), "S3cret.Value/99" + std::string(e.end)}) {
      const bool shortOne = secret.size() < 8;
      for (const EchoForm& f : EchoForms()) {
        const std::string form = f.encode(secret);
        if (form.empty() || failures >= 10) continue;
        for (const Context& c : contexts) {
          const std::string masked =
              internal::MaskSecretValues(c.before + form + c.after, {secret});
          const std::string run = RunLeftInClear(masked, {secret, form});
          const bool left =
              !run.empty() || (shortOne && (masked.find(secret) != std::string::npos ||
                                            masked.find(form) != std::string::npos));
          if (left || masked != c.before + "***" + c.after) {
            ++failures;
            ADD_FAILURE() << secret << ", " << f.name << ", " << c.name << ": " << masked;
          }
        }
      }
      if (shortOne) continue;
      // The text after it completes the escape: what stands before the end is masked.
      const std::string echoed = "echo: " + secret + e.completes + " :end";
      const std::string masked = internal::MaskSecretValues(echoed, {secret});
      EXPECT_EQ(RunLeftInClear(masked, {secret}), "") << masked;
      EXPECT_EQ(masked.rfind("echo: ***", 0), 0u) << masked;
    }
  }
}

// The same secrets leave alone a text that does not hold them: their letters before a blank,
// a line end or an escape their end does not open ("Summer sale", "p4ssw0rd&lt;"), at a line's
// start or inside it, whether masked alone or as a WebDAV client's password in an error text.
// Where the text after such a letters does complete the escape their end opens, they are
// masked as before.
TEST(LogEchoTest, SecretsEndingInWhatCouldOpenAnEscapeLeaveTextsWithoutThemAlone) {
  struct Case {
    const char* secret;
    std::vector<std::string> clean;  // texts that hold no echo of the secret
    const char* completes;           // what completes the escape its end opens; none: nullptr
  } const cases[] = {
      {"Summer&2024",
       {"Summer sale", "Big Summer sale ends", "Summer&amp;Winter", "Summer%26Co",
        "Summer\\u0026Co", "Summer sale\r\nSummer", "x=Summer&y=2024"},
       nullptr},
      {"Sunshine&Co",
       {"Sunshine Coast", "Sunshine&amp;Rain", "Sunshine%20Co", "a Sunshine state"},
       nullptr},
      {"Matrix\\",
       {"Matrix reloaded", "The Matrix, 1999", "Matrix%20Revolutions", "Matrix&amp;Co"},
       "n"},
      {"Dragon%4", {"Dragon 42", "Dragon%20fruit", "Dragon&amp;Phoenix", "Dragon\\u0041"}, "1"},
      {"p4ssw0rd&amp",
       {"p4ssw0rd policy", "the p4ssw0rd policy", "p4ssw0rd&lt;8&gt; rules", "p4ssw0rd%20reset",
        "new p4ssw0rd\\nold"},
       ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secret);
    auto dav = MakeComponent<webdav::TWexWebDav>();
    dav->SetUsername("alice");
    dav->SetPassword(c.secret);
    for (const std::string& text : c.clean) {
      SCOPED_TRACE(text);
      EXPECT_EQ(internal::MaskSecretValues(text, {c.secret}), text);
      EXPECT_EQ(dav->MaskedText("Request failed: " + text + " :end"),
                "Request failed: " + text + " :end");
    }
    if (c.completes == nullptr) continue;
    const std::string echoed = "echo: " + std::string(c.secret) + c.completes + " :end";
    EXPECT_EQ(internal::MaskSecretValues(echoed, {c.secret}).rfind("echo: ***", 0), 0u);
    EXPECT_EQ(dav->MaskedText(echoed).rfind("echo: ***", 0), 0u);
  }
}

// Held values are masked before names: a name's value ends at a blank, a held one need not.
TEST_F(LogTest, HeldValuesAreMaskedBeforeNames) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  service->SetTokens("abcd efghijklmnopq", "");
  service->Log("GET /cb?code=abcd efghijklmnopq&x=1");
  EXPECT_EQ(Read("TLoggingService.LOG"), "20150308T070509:GET /cb?code=***&x=1\r\n");
}

TEST_F(LogTest, TwoThreadsOnOneFileWriteWholeLines) {
  constexpr int kLines = 300;
  const std::string a(500, 'a'), b(700, 'b');
  auto first = MakeComponent<TLoggingService>();
  auto second = MakeComponent<TLoggingService>();
  for (auto* s : {first.get(), second.get()}) {
    s->Logging = true;
    s->LogFileName = "shared.log";
  }
  std::thread t1([&] {
    for (int i = 0; i < kLines; ++i) first->Log(a);
  });
  std::thread t2([&] {
    for (int i = 0; i < kLines; ++i) second->Log(b);
  });
  t1.join();
  t2.join();
  const std::string text = Read("shared.log");
  int as = 0, bs = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(pos, end - pos);
    if (line == "20150308T070509:" + a)
      ++as;
    else if (line == "20150308T070509:" + b)
      ++bs;
    else
      FAIL() << "mixed line at " << pos;
    pos = end + 2;
  }
  EXPECT_EQ(as, kLines);
  EXPECT_EQ(bs, kLines);
}

TEST(LogMasking, CredentialValuesBecomeAsterisks) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"query string", "GET /x?access_token=ya29.abc&alt=json", "GET /x?access_token=***&alt=json"},
      {"several names, any case", "?Client_Secret=s3&CODE=4/xyz&refresh_token=1//r",
       "?Client_Secret=***&CODE=***&refresh_token=***"},
      {"value up to a blank", "url?oauth_token=t1 next", "url?oauth_token=*** next"},
      {"value up to a quote", "href=\"/cb?code=abc\">", "href=\"/cb?code=***\">"},
      {"quoted value", "oauth_signature=\"sig%3D\", oauth_nonce=\"n\"",
       "oauth_signature=\"***\", oauth_nonce=\"n\""},
      {"form body at the start", "code=abc&grant_type=authorization_code",
       "code=***&grant_type=authorization_code"},
      {"OAuth 1.0a names", "oauth_token_secret=s&oauth_verifier=v&oauth_token=t",
       "oauth_token_secret=***&oauth_verifier=***&oauth_token=***"},
      {"keys and passwords", "?key=AIza&api_key=k&password=p&ckSession=c",
       "?key=***&api_key=***&password=***&ckSession=***"},
      {"names that only end in a masked name", "?pageToken=p2&nextcode=c&my_key=k",
       "?pageToken=p2&nextcode=c&my_key=k"},
      {"empty value", "?token=&a=1", "?token=***&a=1"},
      {"JSON without blanks", "{\"access_token\":\"ya29\",\"token_type\":\"Bearer\"}",
       "{\"access_token\":\"***\",\"token_type\":\"Bearer\"}"},
      {"JSON with blanks and line breaks",
       "{\r\n  \"Refresh_Token\" : \"1//x\",\r\n  \"id_token\":\r\n \"eyJ\"\r\n}",
       "{\r\n  \"Refresh_Token\" : \"***\",\r\n  \"id_token\":\r\n \"***\"\r\n}"},
      {"JSON value with escaped quotes", "{\"token\":\"a\\\"b\",\"x\":1}",
       "{\"token\":\"***\",\"x\":1}"},
      {"JSON number is no secret", "{\"code\":401,\"message\":\"bad\"}",
       "{\"code\":401,\"message\":\"bad\"}"},
      {"JSON name that only ends in a masked name", "{\"nextPageToken\":\"p\"}",
       "{\"nextPageToken\":\"p\"}"},
      {"JSON value holding a query", "{\"next\":\"https://x/?access_token=t&a=b\"}",
       "{\"next\":\"https://x/?access_token=***&a=b\"}"},
      {"cut-off JSON value", "{\"access_token\":\"ya29", "{\"access_token\":\"***"},
      {"nothing to mask", "HTTPS POST RES:200", "HTTPS POST RES:200"},
      {"camelCase and hyphenated names", "{\"idToken\":\"eyJ\",\"accessToken\":\"a\"}&api-key=k",
       "{\"idToken\":\"***\",\"accessToken\":\"***\"}&api-key=***"},
      {"the Pryv token", "/cb?prYvtoken=ck1&prYvusername=u", "/cb?prYvtoken=***&prYvusername=u"},
      {"header lines", "Authorization: Bearer ya29.x\r\nX-Auth-Token:  AUTH_tk\r\nAccept: */*",
       "Authorization: ***\r\nX-Auth-Token:  ***\r\nAccept: */*"},
      {"a credential name inside a line is no header", "Error code: 404", "Error code: 404"},
      {"session tokens", "{\"sessionToken\":\"s1\"}&session_token=s2",
       "{\"sessionToken\":\"***\"}&session_token=***"},
      {"a percent-encoded name", "?access%5Ftoken=ya29&A%63cess_token=t&x=1",
       "?access%5Ftoken=***&A%63cess_token=***&x=1"},
      {"a query inside a value", "?next=https%3A%2F%2Fh%2F%3Faccess_token=t&a=1",
       "?next=https%3A%2F%2Fh%2F%3Faccess_token=***&a=1"},
      {"a credential's object or array",
       "{\"token\":{\"value\":\"v1\",\"expires\":5,\"kind\":{\"name\":\"n\"}},"
       "\"keys\":[\"k\"],\"api_key\":[\"a1\",\"a2\"],\"next\":\"n2\"}",
       "{\"token\":{\"value\":\"***\",\"expires\":5,\"kind\":{\"name\":\"n\"}},"
       "\"keys\":[\"k\"],\"api_key\":[\"***\",\"***\"],\"next\":\"n2\"}"},
      {"an entity key object keeps its path",
       "{\"key\":{\"partitionId\":{\"projectId\":\"p\"},\"path\":[{\"kind\":\"K\",\"name\":\"a\"}]}"
       "}",
       "{\"key\":{\"partitionId\":{\"projectId\":\"p\"},\"path\":[{\"kind\":\"K\",\"name\":\"a\"}]}"
       "}"},
      {"a cut-off credential object", "{\"token\":{\"value\":\"ya29",
       "{\"token\":{\"value\":\"***"},
      {"the subscription key header and the read token",
       "Ocp-Apim-Subscription-Key: 0123abc\r\n/events/e/a?readToken=r1",
       "Ocp-Apim-Subscription-Key: ***\r\n/events/e/a?readToken=***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internal::MaskCredentials(c.text), c.expected);
  }
}

// Where masking by value stops: pieces of a secret shorter than 8, a start of one that goes
// on with other text, values shorter than four bytes; stray escapes are left as they are.
TEST(LogMasking, SecretValuesAndWhereTheirMaskingStops) {
  const std::vector<std::string> secrets = {"K3y/with+plus=and more", "Sess%2Bion%2Ftok99", "abc"};
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"hex digits of either case in one text", "k=K3y%2fwith%2Bplus%3Dand%20more;", "k=***;"},
      {"a token held in URL form, echoed decoded", "{\"s\":\"Sess+ion/tok99\"}", "{\"s\":\"***\"}"},
      {"a secret cut over two lines, a piece shorter than 8 on one",
       "x K3y/wit\r\nh+plus=and more y", "x ***\r\n*** y"},
      {"a piece shorter than 8 at a line end", "x K3y/wit\r\nplain", "x K3y/wit\r\nplain"},
      {"a start that goes on with other text", "K3y/with+ more\r\nplain",
       "K3y/with+ more\r\nplain"},
      {"values shorter than four bytes", "abc", "abc"},
      {"stray escapes", "100% \\u00 %zz \\uD800 x", "100% \\u00 %zz \\uD800 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internal::MaskSecretValues(c.text, secrets), c.expected);
  }
  // More escapes left open, each in the one below, than the reading holds.
  std::string open;
  for (int i = 0; i < 200; ++i) open += i % 2 ? "&a" : "%";
  EXPECT_EQ(internal::MaskSecretValues(open + "K3y/with+plus=and more", secrets), open + "***");
}

}  // namespace
}  // namespace nephora
