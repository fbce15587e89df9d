#pragma once
// What the storages' listing tests share: the component that keeps the collection its last
// listing answered, the text of what a collection holds, the listing halves of the paging
// suite's traits of GetFolderList and GetDriveInfo over a service's scripting half, and the
// table that fails a listing's reply (refused, cut, not a listing, an element of the wrong
// kind) and checks that the listing reports it and keeps its collection.

#include <functional>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "core/storage/CloudStorage.h"
#include "support/PagingConformance.h"

namespace nephora::test {

/// Component, keeping the collection that the last listing answered (a folder list or the
/// search results, which the storage keeps to itself).
template <class Component>
class WithListed : public Component {
 public:
  using Component::Component;
  TCloudItems* Listed = nullptr;
  /// Keeps Answered, the collection a listing answered; nullptr changes nothing.
  void Keep(TCloudItems* Answered) {
    if (Answered != nullptr) Listed = Answered;
  }
};

/// The names of the items of Items, each followed by ";".
inline std::string HeldNames(const TCloudItems* Items) {
  std::string names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names += Items->Items(i)->FileName + ";";
  return names;
}

/// The traits of GetFolderList(nullptr) over Pages, the scripting half of the service's
/// traits (its Component a WithListed).
template <class Pages>
struct FolderListPaging : Pages {
  static std::string Held(typename Pages::Component& Storage) { return HeldNames(Storage.Listed); }
  static std::string List(typename Pages::Component& Storage) {
    return ListingError([&] { Storage.Keep(Storage.GetFolderList(nullptr)); });
  }
};

/// The traits of GetDriveInfo (into Drive) over Pages.
template <class Pages>
struct DriveInfoPaging : Pages {
  static std::string Held(typename Pages::Component& Storage) { return HeldNames(Storage.Drive()); }
  static std::string List(typename Pages::Component& Storage) {
    return ListingError([&] { Storage.GetDriveInfo(); });
  }
};

/// A listing run by ExpectListingRepliesFail and ExpectWrongElementsFail, over the one request
/// it sends (or the first page of a paged listing, answered as its last).
struct ListingUnderTest {
  std::string Name;
  std::string Method;
  std::string Target;
  /// The listing's reply (status 200) with Elements, a JSON text of array elements, where
  /// its items belong.
  std::function<FakeReply(const std::string& Elements)> Page;
  /// One item of the listing, as a JSON object text.
  std::string Element;
  /// Runs the listing: the error it ended with, empty for none (ListingError, or
  /// FalseListingError for an operation that answers a Boolean).
  std::function<std::string()> List;
  /// What the listing's collection holds, as text (HeldNames).
  std::function<std::string()> Held;
  /// For an operation that answers a Boolean: the component's LastError.
  std::function<int()> LastError = nullptr;
};

/// A reply that fails a listing, for ExpectListingsFail.
struct ListingFailure {
  std::string Name;
  FakeReply Reply;
  /// What the error text holds.
  std::string Names;
  /// The LastError a Boolean listing ends with; -1: a transport's number (neither 0, 500 nor
  /// the one of a page that is not the listing).
  int LastError;
};

/// Lists each listing whole, then with its reply answered by each failure in turn: every
/// failure must be reported, with the collection as it was before.
inline void ExpectListingsFail(FakeService& Fake, const std::vector<ListingUnderTest>& Listings,
                               const std::vector<ListingFailure>& Failures) {
  for (const ListingUnderTest& listing : Listings)
    for (const ListingFailure& failure : Failures) {
      SCOPED_TRACE(listing.Name + ", " + failure.Name);
      Fake.On(listing.Method, listing.Target).Reply(listing.Page(listing.Element));
      ASSERT_EQ(listing.List(), "") << "the whole listing failed";
      const std::string before = listing.Held();
      ASSERT_FALSE(before.empty()) << "the whole listing held nothing";
      const std::size_t sent = Fake.RequestCount();

      Fake.On(listing.Method, listing.Target).Reply(failure.Reply);
      const std::string error = listing.List();
      EXPECT_NE(error.find(failure.Names), std::string::npos)
          << (error.empty() ? "a failed listing ended as if whole" : error);
      EXPECT_EQ(Fake.RequestCount(), sent + 1);
      EXPECT_EQ(listing.Held(), before) << "the collection does not hold what it held before";
      if (!listing.LastError) continue;
      const int code = listing.LastError();
      if (failure.LastError >= 0) {
        EXPECT_EQ(code, failure.LastError);
      } else {
        EXPECT_TRUE(code != 0 && code != 500 && code != kInvalidServerResponse) << code;
      }
    }
}

/// A listing of one request answered refused (500), cut short, with a page that is not a
/// listing (HTML) and with an empty object: each is reported (raised, or false with LastError)
/// and the collection keeps what it held.
inline void ExpectListingRepliesFail(FakeService& Fake,
                                     const std::vector<ListingUnderTest>& Listings) {
  FakeReply cut = FakeReply::Json(200, "{\"items\": [" + std::string(4000, ' ') + "]}");
  cut.CloseAfter = 100;
  ExpectListingsFail(
      Fake, Listings,
      {{"refused (500)", FakeReply::Json(500, R"({"error": {"code": 500}})"), "500", 500},
       {"cut short", cut, "", -1},
       {"not a listing",
        FakeReply::Text(200, "<html><body>Service unavailable</body></html>", "text/html"), "",
        kInvalidServerResponse},
       {"an empty object", FakeReply::Json(200, "{}"), "not a listing", kInvalidServerResponse}});
}

/// A listing whose reply holds an element that is no object (a number, a text, null, an
/// array) after an item fails whole with the conversion error that names the element, and
/// the collection keeps what it held.
inline void ExpectWrongElementsFail(FakeService& Fake,
                                    const std::vector<ListingUnderTest>& Listings) {
  for (const ListingUnderTest& listing : Listings) {
    std::vector<ListingFailure> failures;
    for (const std::string element : {"5", "\"x\"", "null", "[1]"})
      failures.push_back({"an element " + element, listing.Page(listing.Element + ", " + element),
                          "holds an element that is no object: " + element,
                          kInvalidServerResponse});
    ExpectListingsFail(Fake, {listing}, failures);
  }
}

}  // namespace nephora::test
