/*
 * Gives the Dropbox component its loopback sign-in: DoAuth fills a TOAuth2LoopbackSetup whose
 * steps FSignIn runs, and LanguageSuffix adds the chosen language to the consent address.
 */
#include "storage/dropbox/CloudDropBox.h"

#include <iterator>

#include "storage/dropbox/CloudDropBox_p.h"

namespace nephora::dropbox {

std::string internal::LanguageSuffix(TDropBoxLanguage Language) {
  static constexpr const char* codes[] = {"",   "en", "de", "fr", "",   "zh", "it",
                                          "ja", "pl", "ru", "pt", "es", "ko"};
  const int i = static_cast<int>(Language);
  // The table is indexed by the enumerator's value: dlGerman (2) gives "&locale=de", while
  // dlDefault (0) and any value outside the table give an empty string.
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&locale=") + codes[i];
}

TWexDropBox::TWexDropBox(TComponent* AOwner) : TWexCustomDropBox(AOwner) {}

TWexDropBox::~TWexDropBox() = default;

void TWexDropBox::DoAuth() {
  TOAuth2LoopbackSetup setup;
  // The base class's DoAuth runs as the preparing step of the sign-in.
  setup.Prepare = [this] { TWexCustomDropBox::DoAuth(); };
  setup.State = &FAuthState;
  // A lambda builds the address, so GetAuthURL and Language are read when the sign-in asks for it.
  setup.ConsentURL = [this] { return GetAuthURL() + internal::LanguageSuffix(Language); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.ExchangeOn = etMainThread;
  setup.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(setup);
}

}  // namespace nephora::dropbox
