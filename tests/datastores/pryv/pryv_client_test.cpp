// The personal-data client against a fake account host: the queries, the event and stream
// bodies, the attachment upload, the readers and the download.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/StoreQueryTest.h"
#include "datastores/StoreWriteConformance.h"
#include "datastores/pryv/CloudCustomPryv.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/Multipart.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::pryv {
namespace {

using test::FakeReply;
using test::PryvPreset;

/// The client with its user name settable.
class TPryvProbe : public test::WithTokens<TWexCustomPryv> {
 public:
  using test::WithTokens<TWexCustomPryv>::WithTokens;
  // Writes the inherited FUserName directly, so a test can choose the account's host label without
  // going through a sign-in.
  void SetUserName(const std::string& Name) { FUserName = Name; }
};

// Each test gets its own recording fake host built from the Pryv preset and a fresh probe. The
// fake answers only the routes that the test registers.
class PryvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // T0K3N is the marker that TearDown looks for: it must be the whole Authorization header and
    // must never appear in a request target.
    FPryv->SetTokens("T0K3N");
    // The expected attachment and download addresses below use this preset user's host,
    // alice.pryv.me.
    FPryv->SetUserName(PryvPreset::User);
  }
  // Every API request carried the token bare and never in its address (an attachment's
  // address carries its read token instead).
  void TearDown() override {
    for (const test::RecordedRequest& r : FFake.Requests()) {
      // Attachment addresses carry their own readToken in the query, so those requests are skipped
      // instead of being held to the header rule.
      if (r.Target.find("readToken=") != std::string::npos) continue;
      EXPECT_EQ(r.Header("Authorization"), "T0K3N") << r.Target;
      EXPECT_EQ(r.Target.find("T0K3N"), std::string::npos) << r.Target;
    }
  }
  // Gives "METHOD target" for every recorded request in the order it was sent, so a test can
  // compare the whole request sequence at once.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const test::RecordedRequest& r : FFake.Requests()) lines.push_back(r.Method + " " + r.Target);
    return lines;
  }

  // The recording fake host; it answers by the routes each test registers.
  test::FakeService FFake{PryvPreset::Options()};
  std::unique_ptr<TPryvProbe> FPryv = MakeComponent<TPryvProbe>();
};

// What python's json module reads from each body ("invalid" for a body it refuses).
std::vector<std::string> PythonJson(const std::vector<std::string>& Bodies) {
  // The temporary folder holds the input file for the Python script and keeps it apart from other
  // runs.
  test::TempFolder folder("nephora-pryv-json");
  {
    std::ofstream out(folder.Path("bodies"));
    // Each body is hex-encoded onto its own line, so bodies that contain \r or \n cannot split or
    // merge the lines the script reads.
    for (const std::string& body : Bodies) out << HexEncode(body) << '\n';
  }
  int status = -1;
  // The script's exit status is written into status; it must come back as 0, and the output is
  // shown if it does not.
  const std::string read = test::RunPythonScript("pryv/json_bodies.py", folder.Path("bodies"), status);
  EXPECT_EQ(status, 0) << read;
  std::vector<std::string> lines;
  std::istringstream in(read);
  // The script prints one line per body, in input order, so read[i] answers bodies[i].
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(PryvTest, EventQueries) {
  // The prefix route matches /events with any query string, and each call gets an empty list back.
  FFake.OnPrefix("GET", "/events").Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"events": []})");
  });
  struct Case {
    std::function<void(TWexCustomPryv&)> Call;
    std::string Target;
  };
  // The second argument is a page index that is multiplied by the limit: (20, 3) gives skip=60. A
  // limit of 0 leaves out limit, so (0, 2) gives skip=0, and page 0 leaves out skip. Streams and
  // tags repeat as array keys, a space in a name is percent-encoded, and the stream-only overload
  // uses limit=20.
  const std::vector<Case> cases = {
      {[](auto& P) { P.GetEvents(20, 0, false); }, "/events?limit=20"},
      {[](auto& P) { P.GetEvents(20, 1, false); }, "/events?limit=20&skip=20"},
      {[](auto& P) { P.GetEvents(20, 3, true); }, "/events?limit=20&skip=60&sortAscending=true"},
      {[](auto& P) { P.GetEvents(0, 2, false); }, "/events?skip=0"},
      {[](auto& P) { P.GetEvents({"a", "b"}, {"x"}, 0, 0, false); },
       "/events?streams[]=a&streams[]=b&tags[]=x"},
      {[](auto& P) { P.GetEvents({"a b"}); }, "/events?streams[]=a%20b&limit=20"},
      {[](auto& P) { P.GetEvents(0, 0, false); }, "/events"},
  };
  for (const Case& c : cases) {
    c.Call(*FPryv);
    // Only the latest request's target is checked, so each case is judged by the request its own
    // call sent.
    EXPECT_EQ(FFake.Requests().back().Target, c.Target);
  }
  // Times are local: the same wall-clock time is another instant in each zone.
  const TDateTime from = EncodeDateTime(2015, 6, 1, 12, 0, 0, 0);
  const TDateTime to = EncodeDateTime(2015, 6, 2, 12, 0, 0, 0);
  for (const auto& [zone, seconds] :
       std::vector<std::pair<std::string, std::string>>{{"Europe/Berlin", "1433152800"},
                                                        {"America/New_York", "1433174400"}}) {
    // The zone applies only inside this loop body, and it is restored when tz goes out of scope.
    test::ScopedTimeZone tz(zone);
    FPryv->GetEvents(from, to, 5, 0, false);
    EXPECT_EQ(FFake.Requests().back().Target,
              "/events?fromTime=" + seconds +
                  "&toTime=" + std::to_string(std::stoll(seconds) + 86400) + "&limit=5")
        << zone;
  }
}

TEST_F(PryvTest, EventsAreMadeByTheirType) {
  // The first reply fills the listing. The queued 401 is used by the refused call at the end of
  // the test.
  FFake.On("GET", "/events")
      .Reply(FakeReply::Json(200, R"({"events": [
        {"id": "e1", "type": "note/txt", "streamId": "diary", "content": "hello",
         "time": 1433152800.75, "tags": ["a \"quoted\" tag", "b\\c"], "description": "d"},
        {"id": "e2", "type": "mass/kg", "content": 72.5},
        {"id": "e3", "type": "picture/attached", "attachments": []},
        {"id": "e4", "type": "file/attached",
         "attachments": [{"id": "att 1", "fileName": "r.pdf", "readToken": "rt/1"}]},
        {"id": "e5", "type": "position/wgs84", "content": {"latitude": 48.5, "longitude": -11.25}}
      ]})"))
      .Reply(FakeReply::Json(401, R"({"error": {"id": "invalid-access-token"}})"));
  FPryv->GetEvents(0, 0, false);
  TPryvEvents& events = *FPryv->Events();
  ASSERT_EQ(events.Count(), 5);

  // The event's type chooses the class that is built: note/txt becomes TPryvText.
  const auto* text = dynamic_cast<const TPryvText*>(events.Items(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->ClassName(), "TPryvText");
  EXPECT_EQ(text->Content, "hello");
  EXPECT_EQ(text->StreamID, "diary");
  // A time of 1433152800.75 becomes 2015-06-01 10:00:00 UTC, with the .75 dropped.
  EXPECT_EQ(text->DateTime, EncodeDateTime(2015, 6, 1, 10, 0, 0, 0)) << "UTC, fraction dropped";
  ASSERT_EQ(text->Tags()->Count(), 2);
  // The escaped quote and backslash in the JSON tags come back as plain characters.
  EXPECT_EQ(text->Tags()->Strings(0), "a \"quoted\" tag");
  EXPECT_EQ(text->Tags()->Strings(1), "b\\c");

  const auto* value = dynamic_cast<const TPryvValue*>(events.Items(1));
  ASSERT_NE(value, nullptr);
  // For a value event the unit type is kept in UnitValue, and the numeric content is read as a
  // float.
  EXPECT_EQ(value->UnitValue, "mass/kg");
  EXPECT_EQ(value->AsFloat(), 72.5);

  const auto* picture = dynamic_cast<const TPryvPicture*>(events.Items(2));
  ASSERT_NE(picture, nullptr);
  // A picture with an empty attachments array leaves both its image URL and its file name empty.
  EXPECT_EQ(picture->ImageURL, "");
  EXPECT_EQ(picture->FileName, "");

  const auto* file = dynamic_cast<const TPryvFile*>(events.Items(3));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->FileName, "r.pdf");
  // The file URL is built from the host, the event id and the attachment id, with "att 1" becoming
  // att%201. The read token is escaped too, so rt/1 becomes rt%2F1.
  EXPECT_EQ(file->FileURL, "https://alice.pryv.me/events/e4/att%201?readToken=rt%2F1");

  const auto* position = dynamic_cast<const TPryvPosition*>(events.Items(4));
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->Latitude, 48.5);
  EXPECT_EQ(position->Longitude, -11.25);

  // A 401 on a listing raises EListingError instead of returning an empty list.
  EXPECT_THROW(FPryv->GetEvents(0, 0, false), EListingError);
  EXPECT_EQ(FPryv->Events()->Count(), 5) << "a refused query keeps the events read before";
}

// An event query is one page: more events than MaxQueryRows, more text than MaxQueryBytes,
// or a reply that is no event list raise an error that names why, and the events read
// before stay.
TEST_F(PryvTest, AnEventQueryPastItsBoundOrNotAListRaises) {
  // A valid page with three note events; each limit case below lowers a bound so that this page
  // goes past it.
  const std::string three =
      R"({"events": [{"id": "a", "type": "note/txt"}, {"id": "b", "type": "note/txt"},)"
      R"( {"id": "c", "type": "note/txt"}]})";
  // The replies are served in order: first one held event, then one three-event page for each
  // limit case, and last a reply whose key is "event" rather than "events".
  auto& route = FFake.On("GET", "/events")
                    .Reply(FakeReply::Json(200, R"({"events": [{"id": "held", "type": "x/y"}]})"));
  for (std::size_t i = 0; i < std::size(test::kPagePastTheLimit); ++i)
    route.Reply(FakeReply::Json(200, three));
  route.Reply(FakeReply::Json(200, R"({"event": {"id": "a"}})"));
  // This loads "held", the event that every failed query afterwards must leave in place.
  FPryv->GetEvents(0, 0, false);
  // Returns the message of whatever exception the query raises, or "no error" so that a missing
  // raise fails the find check.
  const auto error = [&] {
    try {
      FPryv->GetEvents(0, 0, false);
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  for (const test::TQueryLimitCase& c : test::kPagePastTheLimit) {
    SCOPED_TRACE(c.Name);
    // Sets the row and byte limits for this case so that the three-event reply goes past one of
    // them.
    test::SetQueryLimits(*FPryv, c);
    const std::string raised = error();
    EXPECT_NE(raised.find(c.Error), std::string::npos) << raised;
    // The refused page does not replace or add to the held listing.
    ASSERT_EQ(FPryv->Events()->Count(), 1);
    EXPECT_EQ(FPryv->Events()->Items(0)->ID, "held");
  }
  // The default limits are put back, so the last reply fails only because it has no events list.
  test::SetQueryLimits(*FPryv, {"", kDefaultMaxQueryRows, kDefaultMaxQueryBytes, ""});
  EXPECT_NE(error().find("not a listing"), std::string::npos);
  EXPECT_EQ(FPryv->Events()->Count(), 1);
  // Every refused page was still fetched, one request per call: the count covers the first read,
  // each limit case and the reply that is not a list.
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

TEST_F(PryvTest, EventAndStreamBodies) {
  TPryvText text;
  text.StreamID = "diary";
  // 10:00 UTC on 2015-06-01 is written as "time": 1433152800 in the body.
  text.DateTime = EncodeDateTime(2015, 6, 1, 10, 0, 0, 0);
  text.Tags()->Add("a");
  text.Tags()->Add("b\"");
  // The expected text shows that a note's content and description lose their CR LF, while the
  // picture body, built with true, keeps them escaped as \r\n.
  text.Content = "line one\r\nline two";
  text.Description = "say \"hi\"\r\nbye";
  TPryvValue value;
  value.StreamID = "body";
  value.UnitValue = "mass/kg";
  // The float is sent as the JSON string "72.5", not as a bare number.
  value.SetAsFloat(72.5);
  TPryvPosition position;
  position.StreamID = "map";
  position.Latitude = 48.5;
  position.Longitude = -11.25;
  TPryvPicture picture;
  picture.StreamID = "pics";
  picture.Description = text.Description;
  // A plain object has no type, so its body holds only streamId and description.
  TPryvObject plain;
  plain.StreamID = "s";
  TPryvStreamItem stream;
  stream.Summary = "My \"stream\"";
  TPryvStreamItem child;
  child.Summary = "Child";
  // A parent id is added after the name as ", "parentId"", and a stream without a parent has no
  // such member.
  child.ParentID = "p1";

  // The members are separated by \r, not by commas followed by newlines, so the Python check below
  // shows that the bodies are still valid JSON.
  const std::vector<std::string> bodies = {
      TWexCustomPryv::EventBody(&text),       TWexCustomPryv::EventBody(&value),
      TWexCustomPryv::EventBody(&position),   TWexCustomPryv::EventBody(&picture, true),
      TWexCustomPryv::EventBody(&plain),      TWexCustomPryv::StreamBody(&stream),
      TWexCustomPryv::StreamBody(&child)};
  const std::vector<std::string> expected = {
      "{\r\"streamId\": \"diary\",\r\"time\": 1433152800,\r\"tags\": [\"a\", \"b\\\"\"],\r"
      "\"type\": \"note/txt\",\r\"content\": \"line oneline two\",\r"
      "\"description\": \"say \\\"hi\\\"bye\"\r}",
      "{\r\"streamId\": \"body\",\r\"type\": \"mass/kg\",\r\"content\": \"72.5\",\r"
      "\"description\": \"\"\r}",
      "{\r\"streamId\": \"map\",\r\"type\": \"position/wgs84\",\r"
      "\"content\": {\"latitude\": 48.5, \"longitude\": -11.25},\r\"description\": \"\"\r}",
      "{\r\"streamId\": \"pics\",\r\"type\": \"picture/attached\",\r"
      "\"description\": \"say \\\"hi\\\"\\r\\nbye\"\r}",
      "{\r\"streamId\": \"s\",\r\"description\": \"\"\r}",
      "{\r\"name\": \"My \\\"stream\\\"\"\r}",
      "{\r\"name\": \"Child\"\r, \"parentId\": \"p1\"\r}"};
  EXPECT_EQ(bodies, expected);
  // Python's json module reads each body independently of the client's own parser. Its output
  // lists the members in key order.
  const std::vector<std::string> read = PythonJson(bodies);
  ASSERT_EQ(read.size(), bodies.size());
  EXPECT_EQ(read[0],
            R"({"content":"line oneline two","description":"say \"hi\"bye","streamId":"diary",)"
            R"("tags":["a","b\""],"time":1433152800,"type":"note/txt"})");
  EXPECT_EQ(read[3], R"({"description":"say \"hi\"\r\nbye","streamId":"pics","type":"picture/attached"})");
  // Every body, including those without a type or with escaped quotes, must parse.
  for (const std::string& line : read) EXPECT_NE(line, "invalid");
}

TEST_F(PryvTest, AddEventReadsTheReplyIntoTheEvent) {
  // The created event in the reply carries the id the server gave it and the same two tags.
  FFake.On("POST", "/events")
      .Reply(FakeReply::Json(201, R"({"event": {"id": "new1", "streamId": "diary",
                                      "type": "note/txt", "content": "hi",
                                      "tags": ["t1", "t2"]}})"));
  TPryvText text;
  text.StreamID = "diary";
  text.Content = "hi";
  text.Tags()->Add("t1");
  text.Tags()->Add("t2");
  // AddEvent returns true and fills the event's ID from the reply's "event" object.
  ASSERT_TRUE(FPryv->AddEvent(&text));
  EXPECT_EQ(text.ID, "new1");
  // Reading the reply replaces the tags instead of appending to them; otherwise the count would be
  // 4.
  EXPECT_EQ(text.Tags()->Count(), 2);
  const test::RecordedRequest r = FFake.Requests().back();
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  // The request body is exactly the JSON that EventBody gives for the same event.
  EXPECT_EQ(r.Body, TWexCustomPryv::EventBody(&text));
}

TEST_F(PryvTest, AttachmentsGoAsMultipartWithTheirType) {
  test::TempFolder folder;
  const std::string photo = folder.Path("photo.jpg");
  const std::string report = folder.Path("report.pdf");
  // The photo's bytes include a line that looks like a multipart boundary, so the real boundary
  // must differ from the content. The explicit length keeps the 0xFF byte and the rest of the
  // bytes as they are.
  WriteFileAtomic(photo, std::string("\xFF\xD8jpeg\r\n--AaB03x\r\n", 16), 0600);
  WriteFileAtomic(report, "%PDF-1.4", 0600);
  // The first POST answers the picture with an attachment, and the second answers the file event.
  FFake.On("POST", "/events")
      .Reply(FakeReply::Json(201, R"({"event": {"id": "p1", "type": "picture/attached",
           "attachments": [{"id": "a1", "fileName": "photo.jpg", "readToken": "r1"}]}})"))
      .Reply(FakeReply::Json(201, R"({"event": {"id": "f1", "type": "file/attached"}})"));

  TPryvPicture picture;
  picture.StreamID = "pics";
  picture.Description = "two\r\nlines";
  // Given a file path, AddEvent sends the event as multipart and takes ImageURL from the reply's
  // first attachment.
  ASSERT_TRUE(FPryv->AddEvent(&picture, photo));
  EXPECT_EQ(picture.ID, "p1");
  EXPECT_EQ(picture.ImageURL, "https://alice.pryv.me/events/p1/a1?readToken=r1");
  test::RecordedRequest r = FFake.Requests().back();
  // The boundary is read back from the request's Content-Type. WithBoundary puts it in place of
  // the AaB03x placeholder in the template, but not in the photo's bytes.
  const std::string boundary = test::MultipartBoundary(r);
  ASSERT_TRUE(test::IsRequestBoundary(boundary)) << boundary;
  // There are two parts: "message" holds the picture body with its line breaks escaped, and
  // "source" holds the file. The file part's Content-Type, image/jpeg, follows from the .jpg
  // extension.
  EXPECT_EQ(r.Body, test::WithBoundary(
                        "--AaB03x\r\nContent-Disposition: form-data; name=\"message\"\r\n"
                        "Content-Type: application/json\r\n\r\n" +
                            TWexCustomPryv::EventBody(&picture, true) +
                            "\r\n--AaB03x\r\nContent-Disposition: form-data; name=\"source\"; "
                            "filename=\"photo.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n",
                        boundary) +
                        std::string("\xFF\xD8jpeg\r\n--AaB03x\r\n", 16) +
                        test::WithBoundary("\r\n--AaB03x--\r\n", boundary));
  // Parsing the body back gives exactly these two parts, so the boundary-like line inside the
  // photo did not end its part early.
  EXPECT_EQ(test::ParseMultipart(r),
            (std::vector<test::ParsedPart>{
                {"message", "-", TWexCustomPryv::EventBody(&picture, true)},
                {"source", "photo.jpg", std::string("\xFF\xD8jpeg\r\n--AaB03x\r\n", 16)}}));

  TPryvFile file;
  file.StreamID = "docs";
  ASSERT_TRUE(FPryv->AddEvent(&file, report));
  r = FFake.Requests().back();
  // A .pdf file is sent as application/pdf.
  EXPECT_NE(r.Body.find("filename=\"report.pdf\"\r\nContent-Type: application/pdf\r\n"),
            std::string::npos);
  // A missing file fails before anything is sent, so only the two earlier POSTs were recorded.
  EXPECT_FALSE(FPryv->AddEvent(&file, folder.Path("missing.pdf")));
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

TEST_F(PryvTest, DeletesAndUpdates) {
  // The stream route answers twice: first with a stream object, then with a streamDeletion. The
  // request log below shows that one DeleteStream call uses both replies.
  FFake.On("DELETE", "/streams/s%201").Reply(FakeReply::Json(200, R"({"stream": {}})"))
      .Reply(FakeReply::Json(200, R"({"streamDeletion": {"id": "s 1"}})"));
  FFake.On("DELETE", "/events/e1").Reply(FakeReply::Json(200, R"({"event": {"trashed": true}})"));
  FFake.On("PUT", "/streams/s%201")
      .Reply(FakeReply::Json(200, R"({"stream": {"id": "s 1", "name": "Renamed"}})"));
  FFake.On("PUT", "/events/e1")
      .Reply(FakeReply::Json(400, R"({"error": {"id": "invalid-parameters-format"}})"));
  TPryvStreamItem stream;
  // The space in the id is percent-encoded in the path, as s%201.
  stream.ID = "s 1";
  stream.Summary = "Renamed";
  TPryvText event;
  event.ID = "e1";
  event.Content = "unchanged";
  EXPECT_TRUE(FPryv->DeleteStream(&stream));
  EXPECT_TRUE(FPryv->DeleteEvent(&event));
  EXPECT_TRUE(FPryv->UpdateStream(&stream));
  // A 400 makes UpdateEvent return false and leaves the local event's content unchanged.
  EXPECT_FALSE(FPryv->UpdateEvent(&event));
  EXPECT_EQ(event.Content, "unchanged");
  // The requests are sent in call order, and DeleteStream's two DELETEs go to the same path.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DELETE /streams/s%201", "DELETE /streams/s%201",
                                               "DELETE /events/e1", "PUT /streams/s%201",
                                               "PUT /events/e1"}));
}

TEST_F(PryvTest, StreamTreeAndFindStreamById) {
  FFake.On("GET", "/streams").Reply(FakeReply::Json(200, R"({"streams": [
        {"id": "a", "name": "A", "children": [
          {"id": "a1", "name": "A1", "parentId": "a", "children": [
            {"id": "a11", "name": "A11", "parentId": "a1"}]}]},
        {"id": "b", "name": ""}]})"));
  // This stream is added before the listing; GetStreams must replace the whole collection, so it
  // is gone afterwards.
  FPryv->Streams()->Add()->ID = "stale";
  FPryv->GetStreams();
  // Only the two top-level streams are counted; their children stay nested.
  ASSERT_EQ(FPryv->Streams()->Count(), 2);
  // The search goes into the children: a11 sits two levels below a.
  const TPryvStreamItem* deep = FPryv->FindStreamById("a11");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->Summary, "A11");
  EXPECT_EQ(deep->ParentID, "a1");
  // A stream with an empty name shows "Item 1", the same text as its position in the list.
  EXPECT_EQ(FPryv->Streams()->Items(1)->GetDisplayName(), "Item 1");
  EXPECT_EQ(FPryv->FindStreamById("stale"), nullptr);
}

// Both listings are one request: a reply refused, cut short, not the list or an empty object,
// or an element that is no object (a stream's child too), raises and leaves the collection as
// it was, the same items.
TEST_F(PryvTest, EveryOneRequestListingRaisesAndKeepsWhatItHeld) {
  const struct Listing {
    const char* Name;
    const char* Route;
    std::string Whole;
    std::string NoObject;
    std::function<void(TPryvProbe&)> Run;
    // Returns the address of the only item, or null. Comparing addresses shows that the same
    // object survived a failed listing, not just equal content.
    std::function<const void*(TPryvProbe&)> First;
  } listings[] = {
      {"streams", "/streams", R"({"streams": [{"id": "a", "name": "A"}]})",
       R"({"streams": [{"id": "b", "children": [{"id": "b1"}, "b2"]}]})",
       [](TPryvProbe& P) { P.GetStreams(); },
       [](TPryvProbe& P) -> const void* {
         return P.Streams()->Count() == 1 ? P.Streams()->Items(0) : nullptr;
       }},
      {"events", "/events", R"({"events": [{"id": "e", "type": "note/txt"}]})",
       R"({"events": [{"id": "f", "type": "note/txt"}, null]})",
       [](TPryvProbe& P) { P.GetEvents(20, 0, false); },
       [](TPryvProbe& P) -> const void* {
         return P.Events()->Count() == 1 ? P.Events()->Items(0) : nullptr;
       }},
  };
  for (const Listing& l : listings) {
    // These are the failing replies made from the whole listing, and the element that is not an
    // object is added to them.
    std::vector<test::TOneRequestFailure> failures = test::OneRequestFailures(l.Whole);
    failures.push_back({"an element that is no object", FakeReply::Json(200, l.NoObject)});
    for (const test::TOneRequestFailure& f : failures) {
      SCOPED_TRACE(std::string(l.Name) + ", " + f.Name);
      // Each failure gets its own fake, with two replies in order: the whole listing, then the
      // failure.
      test::FakeService fake(PryvPreset::Options());
      fake.On("GET", l.Route).Reply(FakeReply::Json(200, l.Whole)).Reply(f.Reply);
      l.Run(*FPryv);
      const void* held = l.First(*FPryv);
      ASSERT_NE(held, nullptr);
      EXPECT_THROW(l.Run(*FPryv), Exception);
      // The collection still holds the very same item object after the raise.
      EXPECT_EQ(l.First(*FPryv), held);
    }
  }
}

TEST_F(PryvTest, DownloadAcceptsOnlyAWholeSuccess) {
  test::TempFolder folder;
  const std::string target = folder.Path("got.pdf");
  // The target starts with "before" so the test can see whether a failed download changes it.
  WriteFileAtomic(target, "before", 0600);
  // The route's address carries a readToken, so TearDown skips the header check for these
  // requests.
  FFake.On("GET", "/events/f1/a1?readToken=r1")
      .Reply(FakeReply::Text(200, "%PDF bytes", "application/pdf"))
      .Reply(FakeReply::Json(404, R"({"error": {"id": "unknown-resource"}})"));
  TPryvFile file;
  file.FileURL = "https://alice.pryv.me/events/f1/a1?readToken=r1";
  EXPECT_TRUE(FPryv->Download(&file, target));
  EXPECT_EQ(ReadFileBytes(target), "%PDF bytes");
  // A 404 returns false and leaves the bytes from the earlier download in place.
  EXPECT_FALSE(FPryv->Download(&file, target));
  EXPECT_EQ(ReadFileBytes(target), "%PDF bytes");
  TPryvText text;
  // A text event has no file URL and a null event has nothing to download; both return false.
  EXPECT_FALSE(FPryv->Download(&text, target));
  EXPECT_FALSE(FPryv->Download(nullptr, target));
}

// A user name is the first label of every request's host: one that is no host label counts
// as none, so nothing (and no token) goes anywhere.
TEST_F(PryvTest, NothingIsSentWithoutATokenOrAHostLabel) {
  // A host part with a slash, an @, 64 characters (one more than a DNS label allows) and an empty
  // name; each of these must stop every call before it is sent.
  for (const std::string& user : {std::string("evil.example.com/x"), std::string("a@b"),
                                  std::string(64, 'a'), std::string("")}) {
    FPryv->SetUserName(user);
    TPryvText text;
    EXPECT_FALSE(FPryv->TestTokens());
    FPryv->GetEvents(20, 0, false);
    FPryv->GetStreams();
    // With no valid user name, writes return false and listings send nothing.
    EXPECT_FALSE(FPryv->AddEvent(&text));
    EXPECT_FALSE(FPryv->DeleteEvent(&text));
    // No account URL is formed without a valid host label.
    EXPECT_EQ(FPryv->AccountURL(), "");
  }
  // 63 characters is a valid label length, so only the empty token stops TestTokens here.
  FPryv->SetUserName(std::string(63, 'a'));
  FPryv->SetTokens("");
  EXPECT_FALSE(FPryv->TestTokens());
  // Across all the invalid user names and the empty token, not one request reached the host.
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

TEST_F(PryvTest, TestTokensAndDefaults) {
  // The first reply's body has CR LF around the JSON and must still count as success; the queued
  // 403 makes the second check fail.
  FFake.On("GET", "/profile/public")
      .Reply(FakeReply::Json(200, "\r\n{\"profile\": {}}\r\n"))
      .Reply(FakeReply::Json(403, R"({"error": {"id": "forbidden"}})"));
  EXPECT_TRUE(FPryv->TestTokens());
  EXPECT_FALSE(FPryv->TestTokens());
  // These are the defaults a new component has without any setup in the test.
  EXPECT_EQ(FPryv->App()->CallBackURL(), "http://127.0.0.1:8888/?pryv");
  EXPECT_EQ(FPryv->App()->Service, "Pryv");
  EXPECT_EQ(FPryv->Version(), "1.0.0.0");
}

// The write suite's service: one note event, e1, whose content, description and stream the
// fake holds; an update sets the members it sends and answers the event as it now stands.
struct PryvWrites {
  struct Rig {
    // Each rig owns a component even after it was opened beside another rig; the owned one is then
    // simply left unused.
    std::unique_ptr<TPryvProbe> FOwnPryv = MakeComponent<TPryvProbe>();
    // The component written through: the rig's own, or that of the rig it was opened beside.
    TPryvProbe* FPryv = FOwnPryv.get();
    // Treats the first listed event as the note; Open has checked that there is exactly one.
    TPryvText& Event() const { return dynamic_cast<TPryvText&>(*FPryv->Events()->Items(0)); }
  };
  static test::FakeService::Options Fake() { return PryvPreset::Options(); }
  // These are the members that the conformance suite sets, posts and compares, by their JSON
  // names.
  static std::vector<std::string> Fields() { return {"content", "description", "streamId"}; }
  // Builds the one note event as JSON from the record's current fields, placing each text between
  // quotes.
  static std::string Event(const test::TServiceRecord& Record) {
    std::string event = R"({"id": "e1", "type": "note/txt")";
    for (const auto& [name, text] : Record.Fields())
      event += ", \"" + name + "\": \"" + text + "\"";
    return event + "}";
  }
  // A GET lists the record as its one event. A PUT first stores the members that the request sent
  // and then answers with the event as it now stands.
  static void Serve(test::FakeService& Fake, std::shared_ptr<test::TServiceRecord> Record) {
    Fake.On("GET", "/events").Serve([Record](const test::RecordedRequest&) {
      return FakeReply::Json(200, R"({"events": [)" + Event(*Record) + "]}");
    });
    Fake.On("PUT", "/events/e1").Serve([Record](const test::RecordedRequest& Request) {
      Record->Write(Sent(Request), true);
      return FakeReply::Json(200, R"({"event": )" + Event(*Record) + "}");
    });
  }
  // Signs in with the same token and user as the fixture, then lists the events; the suite needs
  // the one event in place.
  static void Open(Rig& R) {
    R.FPryv->SetTokens("T0K3N");
    R.FPryv->SetUserName(PryvPreset::User);
    R.FPryv->GetEvents(20, 0, false);
    ASSERT_EQ(R.FPryv->Events()->Count(), 1);
  }
  // The component holds the one event object of the record: a second writer writes it too.
  static void OpenBeside(Rig& Second, Rig& First) { Second.FPryv = First.FPryv; }
  // Chooses the member by its JSON name; any name other than content or description sets StreamID.
  static void Set(Rig& R, const std::string& Field, const std::string& Value) {
    TPryvText& event = R.Event();
    (Field == "content"       ? event.Content
     : Field == "description" ? event.Description
                              : event.StreamID) = Value;
  }
  // The update must succeed; its reply is the fake's view of the record.
  static void Post(Rig& R) { ASSERT_TRUE(R.FPryv->UpdateEvent(&R.Event())); }
  static test::TFieldTexts Shown(Rig& R) {
    const TPryvText& event = R.Event();
    return {{"content", event.Content},
            {"description", event.Description},
            {"streamId", event.StreamID}};
  }
  // Collects only the members that appear in the PUT body, so members that were not sent are not
  // written into the record.
  static test::TFieldTexts Sent(const test::RecordedRequest& Request) {
    test::TFieldTexts sent;
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(Request.Body);
    const auto* event = dynamic_cast<const TJSONObject*>(body.get());
    for (const char* name : {"content", "description", "streamId"})
      if (GetJSONMember(event, name) != nullptr) sent[name] = GetJSONText(event, name);
    return sent;
  }
};

}  // namespace
}  // namespace nephora::pryv

namespace nephora::test {
// Runs the shared write conformance suite against the Pryv client, using PryvWrites as its
// adapter.
NEPHORA_CONFORMANCE(Pryv, StoreWriteConformance, nephora::pryv::PryvWrites);
}  // namespace nephora::test
