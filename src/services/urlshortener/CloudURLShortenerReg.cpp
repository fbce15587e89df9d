/*
 * Adds the URL shortener component to the designer palette page, found by its type information.
 */
#include "services/urlshortener/CloudURLShortenerReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/urlshortener/CloudURLShortener.h"

namespace nephora::urlshortener {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexURLShortener))});
}

}  // namespace nephora::urlshortener
