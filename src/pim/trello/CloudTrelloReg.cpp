#include "pim/trello/CloudTrelloReg.h"

#include <typeinfo>

#include "pim/trello/CloudTrello.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::trello {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexTrello))});
}

}  // namespace nephora::trello
