#pragma once
// The fixtures of the Google Contacts tests: the component with its entry reader and writers
// in reach, entries read from text, and a signed-in component against the fake feeds whose
// every request carries the token as a bearer token first, never in its address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "pim/gcontacts/CloudGContacts.h"
#include "platform/markup/Xml.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::gcontacts {

/// The component with its protected entry reader and writers made public.
class TGContactsProbe : public test::WithTokens<TWexGContacts> {
 public:
  using test::WithTokens<TWexGContacts>::WithTokens;
  using TWexCustomGContacts::GetContactData;
  using TWexCustomGContacts::GetGroupData;
  using TWexCustomGContacts::ParseContact;
};

/// Reads the entry Text (its root element) into Contact.
inline void ReadEntry(std::string_view Text, TGContact* Contact) {
  TXmlDocument doc;
  doc.LoadFromXML(Text);
  TGContactsProbe::ParseContact(Contact, doc.DocumentElement());
}

class GContactsTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  inline static const std::vector<std::string_view> kServiceHeaders = {
      "Authorization", "Content-Type", "GData-Version", "If-Match", "X-HTTP-Method-Override"};

  void SetUp() override { FContacts->SetTokens(kToken, "ref"); }

  void TearDown() override { test::ExpectBearerFirst(FFake, kToken, kServiceHeaders); }

  /// The header lines the service sets, in the order received.
  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  test::FakeService FFake{test::GContactsPreset::Options()};
  std::unique_ptr<TGContactsProbe> FContacts = MakeComponent<TGContactsProbe>();
};

}  // namespace nephora::gcontacts
