// The class made by name and the published properties of the Twitter component and its records.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"
#include "social/twitter/CloudTwitter.h"

namespace nephora::twitter {
namespace {

// Collects the names of the published properties of the class registered under ClassName, in
// declared order. An unregistered name fails the test and yields an empty list.
std::vector<std::string> TwitterPublished(const std::string& ClassName) {
  std::vector<std::string> names;
  const TClass* cls = FindClass(ClassName);
  EXPECT_NE(cls, nullptr) << ClassName;
  if (cls == nullptr) return names;
  for (const TPropInfo* p : cls->Properties()) names.push_back(p->Name());
  return names;
}

TEST(TwitterRegistration, TheClassMadeByNameRunsItsConstructionStep) {
  // Creating by class name must run the same construction step as the component's own constructor,
  // which sets the callback port to 80.
  std::unique_ptr<TObject> made = FindClass("TWexTwitter")->Create();
  auto* twitter = dynamic_cast<TWexTwitter*>(made.get());
  ASSERT_NE(twitter, nullptr);
  EXPECT_EQ(twitter->App()->CallBackPort, 80);
}

TEST(TwitterRegistration, PublishedPropertiesInTheirOrder) {
  EXPECT_EQ(TwitterPublished("TTwitterProfile"),
            (std::vector<std::string>{"CreatedAt", "ScreenName", "Description", "ID", "Location",
                                      "Name", "ImageURL", "StatusCount", "FollowersCount",
                                      "FriendsCount", "FavoritesCount", "ListedCount",
                                      "IsProtected", "GeoEnabled", "TimeZone", "URL", "Status"}));
  EXPECT_EQ(TwitterPublished("TTwitterConfiguration"),
            (std::vector<std::string>{"MediaLength", "DMMaxLength", "ShortURLLengthHTTP",
                                      "ShortURLLengthHTTPS"}));
  const std::vector<std::string> component = TwitterPublished("TWexTwitter");
  ASSERT_FALSE(component.empty());
  // ExternalBrowser is the last published property of the component, and its declared default is
  // 0.
  EXPECT_EQ(component.back(), "ExternalBrowser");
  EXPECT_EQ(FindClass("TWexTwitter")->FindProperty("ExternalBrowser")->Default(), 0);
}

}  // namespace
}  // namespace nephora::twitter
