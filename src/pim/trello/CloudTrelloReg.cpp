/*
 * Registers the TWexTrello component class on the kPalettePage palette page through
 * RegisterComponents.
 */
#include "pim/trello/CloudTrelloReg.h"

#include <typeinfo>

#include "pim/trello/CloudTrello.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::trello {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexTrello))});
}

}  // namespace nephora::trello
