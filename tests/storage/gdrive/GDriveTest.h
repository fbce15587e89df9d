#pragma once
// The fixture of the Google Drive tests: a signed-in component against the Drive fake, and
// the checks every conversation must pass (the access token travels only in the header).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "storage/gdrive/CloudCustomGDrive.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::gdrive {

using TTestGDrive = test::WithTokens<TWexCustomGDrive>;

class GDriveTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  static constexpr const char* kListing =
      "/drive/v2/files?corpus=DEFAULT&maxResults=1000&projection=BASIC";

  void SetUp() override {
    FDrive->RecordSaves = true;
    FDrive->SetTokens(kToken, "ref");
  }

  // No request carries the access token in its address; every request to the API host
  // carries it as a bearer token, except the upload sessions' (under "/upload/s" here), whose
  // addresses the service made for the one upload.
  void TearDown() override {
    for (const test::RecordedRequest& r : FFake.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Target.find("access_token"), std::string::npos);
      EXPECT_EQ(r.Target.find(kToken), std::string::npos);
      if (r.Header("Host") == kGDriveAPIHost && !r.Target.starts_with("/upload/s")) {
        EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kToken);
      }
    }
  }

  // An item of the component's drive, as a listing would have made it; with InDrive false,
  // of a collection of the component that no listing clears.
  TGDriveItem* DriveItem(const std::string& ID, TCloudItemType Type = ciFile, bool InDrive = true) {
    TGDriveItem* item = InDrive ? FDrive->GDrive()->Add() : FKept.Add();
    item->ID = ID;
    item->FileName = ID + (Type == ciFolder ? "" : ".txt");
    item->ItemType = Type;
    return item;
  }

  // A file resource with the given members added to id, title and a live label.
  static std::string Resource(const std::string& ID, const std::string& Title,
                              const std::string& More = std::string()) {
    return "{\"id\": \"" + ID + "\", \"title\": \"" + Title +
           "\", \"labels\": {\"trashed\": false}" + (More.empty() ? "" : ", " + More) + "}";
  }

  test::FakeService FFake{test::GDrivePreset::Options()};
  std::unique_ptr<TTestGDrive> FDrive = MakeComponent<TTestGDrive>();
  TGDriveItems FKept{FDrive.get(), nullptr};
};

}  // namespace nephora::gdrive
