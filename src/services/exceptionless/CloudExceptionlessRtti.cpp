// Class registrations and published properties of the error-reporting client, its records
// and its component.

#include "platform/objects/Rtti.h"
#include "services/exceptionless/CloudExceptionless.h"

namespace nephora::exceptionless {
namespace {

// Each pointer below is never read. It exists only so that its initializer runs the registration
// when the file's statics are initialized. The names are listed in order, so keep the list in step
// with the order of TExceptionlessLogLevel's values.
[[maybe_unused]] const TTypeInfo* const ExceptionlessLevelType =
    RegisterEnum<TExceptionlessLogLevel>(
        "TExceptionlessLogLevel", {"ellTrace", "ellDebug", "ellInfo", "ellWarning", "ellError",
                                   "ellUnknown"});
// The names of AuthenticationMode's values, in the enumeration's order. The class registration
// below uses amToken as the property's default.
[[maybe_unused]] const TTypeInfo* const ExceptionlessModeType =
    RegisterEnum<TWexCustomExceptionLessAuthenticationMode>(
        "TWexCustomExceptionLessAuthenticationMode", {"amToken", "amAPIKey"});

// Array elements are initialized in order, so TWexCustomExceptionless is registered before
// TWexExceptionLess names it as parent. Secret() applies to Password and Default(amToken) to
// AuthenticationMode, the properties just before them. The three collection classes publish no
// properties of their own.
[[maybe_unused]] const TClass* const ExceptionlessClasses[] = {
    RegisterClass<TExceptionlessProject, TCollectionItem>("TExceptionlessProject")
        .Property("ID", &TExceptionlessProject::ID)
        .Property("Name", &TExceptionlessProject::Name),
    RegisterClass<TExceptionlessStack, TCollectionItem>("TExceptionlessStack")
        .Property("ID", &TExceptionlessStack::ID)
        .Property("Title", &TExceptionlessStack::Title),
    RegisterClass<TExceptionlessEvent, TCollectionItem>("TExceptionlessEvent")
        .Property("ID", &TExceptionlessEvent::ID)
        .Property("Level", &TExceptionlessEvent::Level)
        .Property("Source", &TExceptionlessEvent::Source)
        .Property("Message", &TExceptionlessEvent::Message),
    RegisterClass<TExceptionlessProjects, TCollection>("TExceptionlessProjects"),
    RegisterClass<TExceptionlessStacks, TCollection>("TExceptionlessStacks"),
    RegisterClass<TExceptionlessEvents, TCollection>("TExceptionlessEvents"),
    RegisterClass<TWexCustomExceptionless, TCloudBaseWin>("TWexCustomExceptionless")
        .Property("Username", &TWexCustomExceptionless::Username)
        .Property("Password", &TWexCustomExceptionless::Password)
        .Secret()
        .Property("AuthenticationMode", &TWexCustomExceptionless::AuthenticationMode)
        .Default(amToken),
    RegisterClass<TWexExceptionLess, TWexCustomExceptionless>("TWexExceptionLess"),
};

}  // namespace
}  // namespace nephora::exceptionless
