// Class registration and published properties of the Trello component.

#include "pim/trello/CloudTrello.h"
#include "platform/objects/Rtti.h"

namespace nephora::trello {
namespace {

[[maybe_unused]] const TClass* const WexTrelloClass =
    RegisterClass<TWexTrello, TWexCustomTrello>("CloudTrello.TWexTrello")
        .Property("ExternalBrowser", &TWexTrello::ExternalBrowser)
        .Default(true);

}  // namespace
}  // namespace nephora::trello
