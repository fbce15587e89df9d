// Tabulo users and sharing against a fake of the API on loopback: the request of each
// operation, how the replies fill User, Users and a table's shares, the refusals that leave
// them as they were, and the operations that send nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastores/tabulo/CloudCustomTabulo.h"
#include "datastores/tabulo/TabuloTest.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {
namespace {

using test::FakeReply;
using test::FakeService;
using test::TabuloPreset;

using TUsersTabulo = test::WithTokens<TWexCustomTabulo>;

// The first user has every field and a text id; the second has a numeric id and few fields, so the
// listing reads both forms of identifier and missing members.
constexpr const char* kTwoUsers =
    R"([{"id": "41", "firstname": "Ann", "name": "Lee", "email": "ann@example.com",
         "company": "Acme", "status": "admin", "permissions": "CRD",
         "date": "2017-03-05T10:20:30", "startDate": "2017-04-01T00:00:00",
         "endDate": "2018-04-01T00:00:00"},
        {"id": 42, "firstname": "Bob", "status": "subscription"}])";

// Every test starts with tokens set and the table listing done, so FTable is table 12 "Orders";
// FSetUpRequests records the requests made so far, so later checks can tell that nothing more was
// sent.
class TabuloUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FTabulo->SetTokens("tok");
    FFake.On("GET", TabuloPreset::Table)
        .Reply(FakeReply::Json(200, R"([{"tableid": "12", "tablename": "Orders"}])"));
    // Without this listing FTable would stay null and the share cases would have no table.
    ASSERT_TRUE(FTabulo->GetTables());
    FTable = FTabulo->Tables()->Items(0);
    FSetUpRequests = FFake.RequestCount();
  }

  // The names of Users, in order.
  std::vector<std::string> UserNames() const {
    std::vector<std::string> names;
    for (const TTabuloUser* user : *FTabulo->Users()) names.push_back(user->FirstName);
    return names;
  }

  // Members are built in declaration order, so the fake service exists before the component and is
  // destroyed after it.
  FakeService FFake{TabuloPreset::Options()};
  std::unique_ptr<TUsersTabulo> FTabulo = MakeComponent<TUsersTabulo>();
  TTabuloTable* FTable = nullptr;
  std::size_t FSetUpRequests = 0;
};

// Every operation's request, with texts that need escaping in the bodies. A user's own
// permissions and status never reach the body of AddUser: the service's contract.
TEST_F(TabuloUsersTest, EachOperationSendsItsRequest) {
  // The names hold a quote, a backslash and non-ASCII bytes, and the login code a newline, so each
  // body shows its escaping.
  TTabuloUser user;
  user.FirstName = "Zo\"e";
  user.LastName = "M\xC3\xBCller\\";
  user.Email = "zoe@example.com";
  // Permission R and status admin are set only to show that they are absent from the AddUser body,
  // which always sends "CRUD" and level "0".
  user.Permissions = StringToPermissions("R");
  user.Status = stAdmin;
  FTabulo->NewUserLoginCode = "77\n1";

  struct Case {
    const char* name;
    std::function<void()> call;
    const char* method;
    const char* target;
    bool jsonType;
    const char* body;  // as Python reads it; empty: no body
  } const cases[] = {
      {"user", [&] { FTabulo->GetUser(); }, "GET", "/v2/user", false, ""},
      {"users", [&] { FTabulo->GetUsers(); }, "GET", "/v2/users", false, ""},
      {"add user", [&] { FTabulo->AddUser(&user); }, "POST", "/v2/users", true,
       R"({"firstname":"Zo\"e","name":"M\u00fcller\\","email":"zoe@example.com",)"
       R"("permissions":"CRUD","login":"77\n1","level":"0"})"},
      {"delete user", [&] { FTabulo->DeleteUser(std::int64_t{3000000000}); }, "DELETE",
       "/v2/users?userid=3000000000", false, ""},
      {"share", [&] { FTabulo->ShareTable(FTable, "a\"b@example.com", "CR"); }, "POST",
       "/v2/schema/share/table", true,
       R"({"email":"a\"b@example.com","permissions":"CR","tableid":"12"})"},
      {"shares", [&] { FTabulo->GetTableShares(FTable); }, "GET",
       "/v2/schema/share/table?tableid=12", false, ""},
  };
  std::vector<std::string> bodies, expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GET routes answer an empty list and the others an empty object, so each call gets a reply of
    // the shape it reads.
    FFake.On(c.method, c.target)
        .Reply(FakeReply::Json(200, std::string(c.method) == "GET" ? "[]" : "{}"));
    const std::size_t before = FFake.RequestCount();
    c.call();
    // Each call must send exactly one request.
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const auto request = FFake.Request(before);
    EXPECT_EQ(request.RequestLine, std::string(c.method) + " " + c.target + " HTTP/1.0");
    // Every request carries the token set in SetUp, and only requests with a JSON body carry a
    // content type.
    EXPECT_EQ(request.Header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.Header("Content-Type"), c.jsonType ? "application/json" : "");
    if (*c.body == '\0') {
      EXPECT_EQ(request.Body, "");
    } else {
      // Bodies are collected and compared together after the loop, so one mismatch shows all of
      // them at once.
      bodies.push_back(request.Body);
      expected.push_back(c.body);
    }
  }
  EXPECT_EQ(test::StrictJsonBodies(bodies), expected);
  // AddUser leaves the user it was given as it was.
  EXPECT_EQ(user.ID(), -1);
  EXPECT_EQ(PermissionsToString(user.Permissions), "R");
}

TEST_F(TabuloUsersTest, RepliesFillUserAndUsers) {
  // "xRUz" keeps only R and U; with no endDate member SubscrEnd is 0.
  FFake.On("GET", TabuloPreset::User).Reply(FakeReply::Json(200, R"({"id": "7", "firstname": "Me",
      "name": "Self", "email": "me@example.com", "company": "Home", "status": "subscription",
      "permissions": "xRUz", "date": "2016-01-02T03:04:05"})"));
  ASSERT_TRUE(FTabulo->GetUser());
  const TTabuloUser& me = *FTabulo->User();
  EXPECT_EQ(me.ID(), 7);
  EXPECT_EQ(me.FirstName, "Me");
  EXPECT_EQ(me.LastName, "Self");
  EXPECT_EQ(me.Email, "me@example.com");
  EXPECT_EQ(me.Company, "Home");
  EXPECT_EQ(me.Status, stSubscription);
  EXPECT_EQ(PermissionsToString(me.Permissions), "RU");
  EXPECT_EQ(me.Created, EncodeDateTime(2016, 1, 2, 3, 4, 5, 0));
  EXPECT_EQ(me.SubscrEnd, 0);

  // A second listing replaces the first one's users.
  FFake.On("GET", TabuloPreset::Users).Reply(FakeReply::Json(200, kTwoUsers));
  // Two replies queued on one route are served in order: the first listing gets kTwoUsers, the
  // second gets Cy alone.
  FFake.On("GET", TabuloPreset::Users)
      .Reply(FakeReply::Json(200, R"([{"id": "43", "firstname": "Cy"}])"));
  ASSERT_TRUE(FTabulo->GetUsers());
  EXPECT_EQ(UserNames(), (std::vector<std::string>{"Ann", "Bob"}));
  const TTabuloUser& ann = *FTabulo->Users()->Items(0);
  EXPECT_EQ(ann.ID(), 41);
  EXPECT_EQ(ann.Status, stAdmin);
  EXPECT_EQ(PermissionsToString(ann.Permissions), "CRD");
  EXPECT_EQ(ann.SubscrStart, EncodeDateTime(2017, 4, 1, 0, 0, 0, 0));
  EXPECT_EQ(FTabulo->Users()->Items(1)->ID(), 42);
  // The second listing replaces the users rather than adding to them.
  ASSERT_TRUE(FTabulo->GetUsers());
  EXPECT_EQ(UserNames(), std::vector<std::string>{"Cy"});

  // An added user joins Users as the service answered it, with the identifier it assigned.
  TTabuloUser newcomer;
  newcomer.FirstName = "Dee";
  FFake.On("POST", TabuloPreset::Users)
      .Reply(FakeReply::Json(200, R"({"id": "44", "firstname": "Dee", "permissions": "CRUD"})"));
  // The reply's user, id 44, is appended to Users; the argument is not changed.
  ASSERT_TRUE(FTabulo->AddUser(&newcomer));
  EXPECT_EQ(UserNames(), (std::vector<std::string>{"Cy", "Dee"}));
  EXPECT_EQ(FTabulo->Users()->Items(1)->ID(), 44);
  EXPECT_EQ(newcomer.ID(), -1);

  // A user listed can be deleted; Users stays as it is.
  FFake.On("DELETE", "/v2/users?userid=43").Reply(FakeReply::Json(200, R"({"deleted": 1})"));
  // Cy's id 43 selects the DELETE route, and Users is not refreshed after it.
  EXPECT_TRUE(FTabulo->DeleteUser(FTabulo->Users()->Items(0)->ID()));
  EXPECT_EQ(UserNames(), (std::vector<std::string>{"Cy", "Dee"}));
}

// A refused or unreadable reply gives false and leaves User and Users as they were, even when
// it fails half-way through the list.
TEST_F(TabuloUsersTest, RefusalsLeaveUserAndUsersAsTheyWere) {
  // Ann and Bob in Users and Me (id 7) in User are the baseline that every refusal below must
  // leave intact.
  FFake.On("GET", TabuloPreset::Users).Reply(FakeReply::Json(200, kTwoUsers));
  FFake.On("GET", TabuloPreset::User).Reply(FakeReply::Json(200, R"({"id": 7, "firstname": "Me"})"));
  ASSERT_TRUE(FTabulo->GetUsers());
  ASSERT_TRUE(FTabulo->GetUser());

  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"error member", FakeReply::Json(200, R"({"error": "not allowed"})")},
      {"server failure with a list", FakeReply::Json(500, R"([{"id": 9, "firstname": "X"}])")},
      {"server failure with an object", FakeReply::Json(500, R"({"id": 9, "firstname": "X"})")},
      {"not JSON", FakeReply::Text(200, "<html>maintenance</html>", "text/html")},
      {"empty", FakeReply::Text(200, "")},
  };
  TTabuloUser stranger;
  stranger.FirstName = "X";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every operation gets the same reply and each must report false.
    FFake.On("GET", TabuloPreset::Users).Reply(c.reply);
    EXPECT_FALSE(FTabulo->GetUsers());
    FFake.On("POST", TabuloPreset::Users).Reply(c.reply);
    EXPECT_FALSE(FTabulo->AddUser(&stranger));
    FFake.On("GET", TabuloPreset::User).Reply(c.reply);
    EXPECT_FALSE(FTabulo->GetUser());
    FFake.On("DELETE", "/v2/users?userid=41").Reply(c.reply);
    EXPECT_FALSE(FTabulo->DeleteUser(41));
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(FTabulo->User()->FirstName, "Me");
    EXPECT_EQ(FTabulo->User()->ID(), 7);
  }
  // A list where an object belongs, and the other way round.
  FFake.On("GET", TabuloPreset::User).Reply(FakeReply::Json(200, R"([{"id": 9}])"));
  EXPECT_FALSE(FTabulo->GetUser());
  FFake.On("GET", TabuloPreset::Users).Reply(FakeReply::Json(200, R"({"id": 9})"));
  EXPECT_FALSE(FTabulo->GetUsers());
  EXPECT_EQ(UserNames(), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(FTabulo->User()->ID(), 7);

  // A date out of range in the second element fails the listing with the conversion error,
  // Users as they were.
  FFake.On("GET", TabuloPreset::Users)
      .Reply(FakeReply::Json(200, R"([{"id": 1, "firstname": "Eve"},
                                      {"id": 2, "firstname": "Fay", "date": "2017-13-45T00:00:00"}])"));
  EXPECT_FALSE(FTabulo->GetUsers());
  // The conversion error is kept in LastErrorText and names the date.
  EXPECT_NE(FTabulo->LastErrorText().find("date"), std::string::npos) << FTabulo->LastErrorText();
  EXPECT_EQ(UserNames(), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(TabuloUsersTest, CallsWithoutTheirSubjectSendNothing) {
  // Each call lacks its subject (an id of -1, a null user or table, an empty email) and returns
  // false before any request.
  EXPECT_FALSE(FTabulo->DeleteUser(-1));
  EXPECT_FALSE(FTabulo->AddUser(nullptr));
  EXPECT_FALSE(FTabulo->ShareTable(nullptr, "a@example.com", "R"));
  EXPECT_FALSE(FTabulo->ShareTable(FTable, "", "R"));
  EXPECT_FALSE(FTable->Share("", TTabuloPermissions{pRead}));
  EXPECT_FALSE(FTabulo->GetTableShares(nullptr));
  // Nothing beyond the set-up requests has been sent.
  EXPECT_EQ(FFake.RequestCount(), FSetUpRequests);

  // A table outside a store has nobody to ask.
  TTabuloTable loose;
  // Without a store the table returns false for both calls and GetShares gives an empty
  // collection, all without a request.
  EXPECT_FALSE(loose.Share("a@example.com", TTabuloPermissions{pRead}));
  EXPECT_FALSE(loose.RemoveShare("a@example.com"));
  EXPECT_EQ(loose.GetShares()->Count(), 0);
  EXPECT_EQ(FFake.RequestCount(), FSetUpRequests);
}

// Lowercase "cr" gives an empty set, and "DURC" is written back as "CRUD".
TEST_F(TabuloUsersTest, SharesAreReadWithTheirPermissionLetters) {
  FFake.On("GET", "/v2/schema/share/table?tableid=12")
      .Reply(FakeReply::Json(200, R"([{"email": "ru@example.com", "permissions": "RU"},
                                      {"email": "none@example.com", "permissions": "cr"},
                                      {"email": "all@example.com", "permissions": "DURC"}])"));
  ASSERT_TRUE(FTabulo->GetTableShares(FTable));
  TTabuloShares& shares = *FTable->Shares();
  ASSERT_EQ(shares.Count(), 3);
  EXPECT_EQ(shares.Items(0)->Email(), "ru@example.com");
  EXPECT_EQ(shares.Items(0)->Permissions(), (TTabuloPermissions{pRead, pUpdate}));
  EXPECT_EQ(shares.Items(1)->Permissions(), TTabuloPermissions());
  EXPECT_EQ(PermissionsToString(shares.Items(2)->Permissions()), "CRUD");

  // A refused listing leaves the shares, through the table's GetShares too.
  FFake.On("GET", "/v2/schema/share/table?tableid=12")
      .Reply(FakeReply::Json(200, R"({"error": "no access"})"))
      .Repeat();
  EXPECT_FALSE(FTabulo->GetTableShares(FTable));
  EXPECT_EQ(shares.Count(), 3);
  // GetShares hands back the same collection that the listing filled.
  EXPECT_EQ(FTable->GetShares(), &shares);
  EXPECT_EQ(shares.Count(), 3);
}

// The table's Share and RemoveShare report what the service answered: a refused revocation
// is no success.
TEST_F(TabuloUsersTest, TableSharingReportsTheServicesAnswer) {
  // Share and RemoveShare both POST to the share route; Share writes its letters in CRUD order, so
  // {pDelete, pRead} is sent as "RD", and RemoveShare sends empty permissions.
  struct Case {
    const char* name;
    std::function<bool()> call;
    const char* permissions;
    FakeReply reply;
    bool result;
  } const cases[] = {
      {"share", [&] { return FTable->Share("a@example.com", {pCreate, pRead}); }, "CR",
       FakeReply::Json(200, R"({"shared": true})"), true},
      {"share refused", [&] { return FTable->Share("a@example.com", {pDelete, pRead}); }, "RD",
       FakeReply::Json(200, R"({"error": "unknown user"})"), false},
      {"remove", [&] { return FTable->RemoveShare("a@example.com"); }, "",
       FakeReply::Json(200, "{}"), true},
      {"remove refused", [&] { return FTable->RemoveShare("a@example.com"); }, "",
       FakeReply::Json(403, R"({"message": "forbidden"})"), false},
      {"remove answered by a list", [&] { return FTable->RemoveShare("a@example.com"); }, "",
       FakeReply::Json(200, "[]"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("POST", TabuloPreset::Share).Reply(c.reply);
    // An error member, status 403 and a list where an object belongs each count as refused.
    EXPECT_EQ(c.call(), c.result);
    auto body = ParseJSONValue(FFake.Requests().back().Body);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->As<TJSONObject>().GetValue("permissions")->Value(), c.permissions);
    // The table id is sent as text.
    EXPECT_EQ(body->As<TJSONObject>().GetValue("tableid")->Value(), "12");
  }
}

}  // namespace
}  // namespace nephora::tabulo
