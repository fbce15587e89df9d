// Error texts made of a service's words mask every secret the component holds, as its log
// does: each secret in each form a reply may echo it in, inside a refused reply (401, 403,
// 500, and the service's error object with 200) to a paged listing (Gmail, LastErrorText), a
// listing raised through the tree-view adapter, also from a queued main-thread step whose
// exception Application->HandleException prints (Dropbox), a single call (Twilio, its
// LastError text), an upload (OneDrive, the exception) and a data-store query (CloudKit with
// its session token, QueryError and LastErrorText). The rest of the service's error text stays.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EchoForms.h"
#include "core/base/CloudBase.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/cloudkit/CloudCloudKit.h"
#include "pim/gmail/CloudGMail.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Threads.h"
#include "platform/ui/TreeView.h"
#include "services/sms/CloudSMS.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "storage/onedrive/CloudWinLive.h"
#include "storage/treeview/CloudTreeViewAdapter.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora {
namespace {

using test::FakeReply;

// The words of the service around the echoes, which every error text keeps.
constexpr const char* kServiceWords = "Request had invalid authentication credentials.";

// The label an echo goes under in the service's message.
std::string Label(const test::HeldSecret& Secret, const test::EchoForm& Form) {
  return "[" + std::string(Secret.name) + ", " + Form.name + "]";
}

// The service's message: its words, then each secret in each of its forms under a label.
std::string EchoMessage(const std::vector<test::HeldSecret>& Secrets) {
  std::string message = kServiceWords;
  for (const test::HeldSecret& s : Secrets) {
    for (const test::EchoForm& f : test::EchoForms()) {
      const std::string form = f.encode(s.value);
      if (!form.empty()) message += " " + Label(s, f) + " " + form;
    }
  }
  return message;
}

// The texts an error text must not hold a run of 8 of: each secret and each of its forms.
std::vector<std::string> Protected(const std::vector<test::HeldSecret>& Secrets) {
  std::vector<std::string> texts;
  for (const test::HeldSecret& s : Secrets) {
    texts.push_back(s.value);
    for (const test::EchoForm& f : test::EchoForms()) texts.push_back(f.encode(s.value));
  }
  return texts;
}

// Whether Text holds Words as written or JSON-escaped (an error text of the reply's raw text).
bool Holds(const std::string& Text, const std::string& Words) {
  return Text.find(Words) != std::string::npos ||
         Text.find(TCloudBase::JSONEscape(Words)) != std::string::npos;
}

// A service under test: its component holds the secrets, Route scripts the reply, Run makes
// the request and answers the error texts it left ("where" -> text).
struct Service {
  std::string name;
  std::function<void(test::FakeService&, const FakeReply&)> route;
  // The service's error object around the message, and its status for the 200 row.
  std::function<std::string(const std::string& Message, int Status)> body;
  std::function<std::vector<std::pair<std::string, std::string>>(int Status)> run;
};

class ErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The secrets the components hold: the application's key and secret and the two tokens
    // (a data store's session token is its access token).
    for (const test::HeldSecret& s : test::EverySecret())
      if (FSecrets.size() < 4) FSecrets.push_back(s);
    FMail->App()->SetKey(FSecrets[0].value);
    FMail->App()->SetSecret(FSecrets[1].value);
    FMail->SetTokens(FSecrets[2].value, FSecrets[3].value);
    for (test::TokenHolder* holder : std::initializer_list<test::TokenHolder*>{
             FDropBox.get(), FTwilio.get(), FOneDrive.get(), FCloudKit.get()})
      holder->SetTokens(FSecrets[2].value, FSecrets[3].value);
    for (TCloudBase* c : std::initializer_list<TCloudBase*>{FDropBox.get(), FTwilio.get(),
                                                            FOneDrive.get(), FCloudKit.get()}) {
      c->App()->SetKey(FSecrets[0].value);
      c->App()->SetSecret(FSecrets[1].value);
    }
    FTwilio->App()->Name = "+1555";
    FCloudKit->Project = "iCloud.com.example.Notes";
    FCloudKit->Database = "Note";
    FAdapter->SetTreeView(FView.get());
    FAdapter->SetCloudStorage(FDropBox.get());
    std::ofstream(FLocal, std::ios::binary) << "content";
  }

  test::FakeService FFake{test::FakeService::Options{
      {"www.googleapis.com", "api.dropboxapi.com", "content.dropboxapi.com", "api.twilio.com",
       "api.onedrive.com", "api.apple-cloudkit.com"},
      true}};
  std::vector<test::HeldSecret> FSecrets;
  std::unique_ptr<test::WithTokens<gmail::TWexGMail>> FMail =
      MakeComponent<test::WithTokens<gmail::TWexGMail>>();
  std::unique_ptr<test::WithTokens<dropbox::TWexCustomDropBox>> FDropBox =
      MakeComponent<test::WithTokens<dropbox::TWexCustomDropBox>>();
  std::unique_ptr<TTreeView> FView = MakeComponent<TTreeView>();
  std::unique_ptr<treeview::TCloudTreeViewAdapter> FAdapter =
      MakeComponent<treeview::TCloudTreeViewAdapter>();
  std::unique_ptr<test::WithTokens<sms::TWexTwilio>> FTwilio =
      MakeComponent<test::WithTokens<sms::TWexTwilio>>();
  std::unique_ptr<test::WithTokens<onedrive::TWexOneDrive>> FOneDrive =
      MakeComponent<test::WithTokens<onedrive::TWexOneDrive>>();
  std::unique_ptr<test::WithTokens<cloudkit::TWexCloudKit>> FCloudKit =
      MakeComponent<test::WithTokens<cloudkit::TWexCloudKit>>();
  test::TempFolder FTemp{"nephora-error-text"};
  const std::string FLocal = FTemp.Path("notes.txt");
};

// The message of the exception Call raises; empty when it raises none.
std::string MessageOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::string();
}

TEST_F(ErrorTextTest, EverySecretHeldIsMaskedInTheErrorTextsOfARefusedReply) {
  const Service services[] = {
      {"Gmail GetMails, a paged listing",
       [](test::FakeService& Fake, const FakeReply& Reply) {
         Fake.On("GET", "/gmail/v1/users/me/messages").Reply(Reply);
       },
       [](const std::string& Message, int Status) {
         return "{\"error\":{\"code\":" + std::to_string(Status) + ",\"message\":\"" +
                TCloudBase::JSONEscape(Message) + "\"}}";
       },
       [this](int) -> std::vector<std::pair<std::string, std::string>> {
         EXPECT_FALSE(FMail->GetMails("INBOX", 2, true));
         return {{"LastErrorText", FMail->LastErrorText()}};
       }},
      {"Dropbox listing through the tree-view adapter",
       [](test::FakeService& Fake, const FakeReply& Reply) {
         Fake.On("POST", "/2/files/list_folder").Reply(Reply).Reply(Reply);
       },
       [](const std::string& Message, int) {
         return "{\"error_summary\":\"" + TCloudBase::JSONEscape(Message) +
                "\",\"error\":{\".tag\":\"expired_access_token\"}}";
       },
       [this](int) -> std::vector<std::pair<std::string, std::string>> {
         const std::string raised = MessageOf([this] { FAdapter->ConnectAdapter(); });
         // As a sign-in that finishes connects the adapter: from a queued main-thread step.
         TThread::Queue([this] { FAdapter->ConnectAdapter(); });
         ::testing::internal::CaptureStderr();
         CheckSynchronize();
         const std::string printed = ::testing::internal::GetCapturedStderr();
         EXPECT_NE(printed.find("Unhandled exception: Listing refused"), std::string::npos)
             << printed;
         return {{"the exception", raised}, {"HandleException", printed}};
       }},
      {"Twilio SendSMS, a single call",
       [this](test::FakeService& Fake, const FakeReply& Reply) {
         Fake.On("POST", "/2010-04-01/Accounts/" + URLEncode(FSecrets[0].value) + "/Messages.json")
             .Reply(Reply);
       },
       [](const std::string& Message, int Status) {
         return "{\"code\":20003,\"message\":\"" + TCloudBase::JSONEscape(Message) +
                "\",\"status\":" + std::to_string(Status) + "}";
       },
       [this](int Status) -> std::vector<std::pair<std::string, std::string>> {
         EXPECT_EQ(FTwilio->SendSMS("+1666", "Hi"), Status == 200);
         // The core's POST reads no body of a 500.
         if (Status == 500) {
           EXPECT_EQ(FTwilio->LastError(), "HTTP result 500:");
           return {};
         }
         return {{"LastError", FTwilio->LastError()}};
       }},
      {"OneDrive upload",
       [](test::FakeService& Fake, const FakeReply& Reply) {
         Fake.On("PUT", "/v1.0/drive/items/root/children/notes.txt/content").Reply(Reply);
       },
       [](const std::string& Message, int) {
         return "{\"error\":{\"code\":\"unauthenticated\",\"message\":\"" +
                TCloudBase::JSONEscape(Message) + "\"}}";
       },
       [this](int) -> std::vector<std::pair<std::string, std::string>> {
         const std::string raised =
             MessageOf([this] { FOneDrive->Upload(static_cast<TCloudItem*>(nullptr), FLocal); });
         EXPECT_EQ(raised.rfind("Error uploading file: ", 0), 0u) << raised;
         return {{"the exception", raised}};
       }},
      {"CloudKit query with its session",
       [](test::FakeService& Fake, const FakeReply& Reply) {
         Fake.On("POST", "/database/1/iCloud.com.example.Notes/development/public/records/query")
             .Reply(Reply);
       },
       [](const std::string& Message, int) {
         return "{\"serverErrorCode\":\"AUTHENTICATION_FAILED\",\"reason\":\"" +
                TCloudBase::JSONEscape(Message) + "\"}";
       },
       [this](int) -> std::vector<std::pair<std::string, std::string>> {
         EXPECT_FALSE(FCloudKit->Query());
         return {{"QueryError", FCloudKit->QueryError()},
                 {"LastErrorText", FCloudKit->LastErrorText()}};
       }},
  };
  const std::string message = EchoMessage(FSecrets);
  const std::vector<std::string> secrets = Protected(FSecrets);
  for (const Service& service : services) {
    for (const int status : {401, 403, 500, 200}) {
      SCOPED_TRACE(service.name + ", HTTP " + std::to_string(status));
      service.route(FFake, FakeReply::Json(status, service.body(message, status)));
      for (const auto& [where, text] : service.run(status)) {
        SCOPED_TRACE(where);
        EXPECT_EQ(test::RunLeftInClear(text, secrets), "") << text;
        // The rest of the service's error text is still there.
        EXPECT_TRUE(Holds(text, kServiceWords)) << text;
        for (const test::HeldSecret& s : FSecrets) {
          for (const test::EchoForm& f : test::EchoForms()) {
            if (!f.encode(s.value).empty()) {
              EXPECT_TRUE(Holds(text, Label(s, f))) << Label(s, f);
            }
          }
        }
      }
    }
  }
}

// An error text keeps the first kMaxErrorText bytes of a huge reply, masked as the whole
// reply would be: a secret that stands across the cut (escaped in layers, or cut over lines)
// is masked on the kept side too, however few of its bytes stand there, and the text is marked
// as cut even when masking made it shorter than the limit.
TEST_F(ErrorTextTest, ASecretAcrossTheCutOfAHugeReplyIsMaskedOnTheKeptSide) {
  const std::string& key = FSecrets[0].value;
  const std::string tail(1 << 20, 'z');
  struct Case {
    const char* name;
    std::string form;
  } const cases[] = {
      {"as written", key},
      {"escaped in two layers", test::PercentEveryByte(URLEncode(key), true)},
      {"a character a line",
       [&] {
         std::string lines;
         for (const char c : key) (lines += c) += "\r\n";
         return lines;
       }()},
  };
  for (const Case& c : cases) {
    for (const std::size_t kept : {3u, 8u, 20u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(kept) + " bytes kept");
      const std::string head(kMaxErrorText - kept, 'a');
      const std::string text = ErrorTextOf(*FMail, head + c.form + tail);
      ASSERT_EQ(text.rfind(head, 0), 0u);
      const std::string rest = text.substr(head.size());
      ASSERT_GE(rest.size(), kErrorTextCut.size());
      EXPECT_EQ(rest.substr(rest.size() - kErrorTextCut.size()), kErrorTextCut);
      // Only masks and line breaks stand between the head and the mark.
      const std::string masked = rest.substr(0, rest.size() - kErrorTextCut.size());
      EXPECT_EQ(masked.find_first_not_of("*\r\n"), std::string::npos) << masked;
      EXPECT_NE(masked.find("***"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace nephora
