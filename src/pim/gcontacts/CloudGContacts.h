#pragma once
// The Google Contacts component: the client with the Google account base's sign-in.

#include <string>

#include "pim/gcontacts/CloudCustomGContacts.h"

namespace nephora::gcontacts {

/// The component an application drops on a form; TWexCustomGContacts as it stands.
class TWexGContacts : public TWexCustomGContacts {
 public:
  explicit TWexGContacts(TComponent* AOwner);
  ~TWexGContacts() override;
  std::string ClassName() const override { return "TWexGContacts"; }
};

}  // namespace nephora::gcontacts
