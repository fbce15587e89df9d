#pragma once
// What the OpenStack tests share: a storage whose GetEndPoint fills the address, token,
// container and share folder from public fields, the real single-node Swift that the tests
// start on first use, and helpers that read a container and draw a tree.

#include <string>
#include <utility>
#include <vector>

#include "storage/openstack/CloudCustomOpenStack.h"
#include "support/FakeService.h"
#include "support/PagingConformance.h"

namespace nephora::openstack::test {

/// A storage whose endpoint comes from its public fields.
class TTestOpenStack : public TWexCustomOpenStack {
 public:
  using TWexCustomOpenStack::RestructureInfo;
  using TWexCustomOpenStack::TWexCustomOpenStack;

  std::string Endpoint;
  std::string Token;
  std::string Container;
  std::string ShareFolder;
  bool Usable = true;
  int EndPointCalls = 0;

 protected:
  bool GetEndPoint() override {
    ++EndPointCalls;
    FOpenStackEndpoint = Endpoint;
    FOpenStackToken = Token;
    FOpenStackContainer = Container;
    FOpenStackShareFolder = ShareFolder;
    return Usable;
  }
};

/// The real Swift of the Debian packages, started once per program on first use and stopped
/// when the program ends. Exactly one of Skip (the machine cannot run it), Failure (it did
/// not start) and Endpoint is set.
struct SwiftPeer {
  std::string Skip;
  std::string Failure;
  std::string Endpoint;  // the account's storage address
  std::string Token;
};
const SwiftPeer& RealSwift();

/// The names in a container, read page by page; an error ends the reading (bounded).
std::vector<std::string> ContainerNames(TTestOpenStack& Storage);

/// A collection drawn as "name(child child) name": files and empty folders without
/// parentheses.
std::string DrawTree(const TCloudItems* Items);

/// The scripting half of the paging suite's traits for a container listing (GetDriveInfo),
/// which pages by marker: the name of a page's last object. Traits (deriving from this) gives
/// the listing's target, "...?format=json" (`static std::string Listing()`). A page holds one
/// object, named as its marker; the empty page after it ends the listing.
template <class Traits>
struct ContainerPaging {
  static std::string Next() { return "a"; }
  static nephora::test::FakeReply Page(const std::string& Name) {
    return nephora::test::FakeReply::Json(200, "[{\"name\": \"" + Name + "\"}]");
  }
  static void ScriptPages(nephora::test::FakeService& Fake, const std::string& Next, bool Repeat) {
    Fake.On("GET", Traits::Listing()).Reply(Page(Next));
    if (Repeat)
      Fake.On("GET", Traits::Listing() + "&marker=" + Next)
          .Serve(nephora::test::RepeatedPage(Page(Next)));
  }
  static void ScriptLaterPage(nephora::test::FakeService& Fake, const std::string& Next,
                              nephora::test::FakeReply Later) {
    Fake.On("GET", Traits::Listing()).Reply(Page(Next));
    Fake.On("GET", Traits::Listing() + "&marker=" + Next).Reply(std::move(Later));
  }
  static void ScriptWhole(nephora::test::FakeService& Fake) {
    Fake.On("GET", Traits::Listing()).Reply(Page("kept"));
    Fake.On("GET", Traits::Listing() + "&marker=kept")
        .Reply(nephora::test::FakeReply::Json(200, "[]"));
  }
  // The listing is an array: an object or a text in its place.
  static std::vector<nephora::test::FakeReply> WrongKindPages() {
    return {nephora::test::FakeReply::Json(200, R"({"name": "x"})"),
            nephora::test::FakeReply::Json(200, R"("x")")};
  }
};

/// A standalone item naming the object Name: a handle for Download and Delete by name.
class TNamedObject {
 public:
  explicit TNamedObject(const std::string& Name, TCloudItemType Type = ciFile) {
    FItem.ID = Name;
    FItem.ItemType = Type;
  }
  TOpenStackItem* operator->() { return &FItem; }
  TOpenStackItem* get() { return &FItem; }

 private:
  TOpenStackItem FItem;
};

}  // namespace nephora::openstack::test
