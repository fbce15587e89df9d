// Class registrations of the LinkedIn records and logic component: their names make them
// creatable by name and give them their place among their ancestors. They publish no
// properties.

#include "platform/objects/Rtti.h"
#include "social/linkedin/CloudCustomLinkedIn.h"

namespace nephora::linkedin {
namespace {

// Registration happens because the call initializes a namespace-scope constant during this file's
// static initialization. The pointer itself is never read, which is why it carries
// [[maybe_unused]]. These names are the enumerators' identifiers and not the service's text: the
// profile reader maps reply text onto the enumerators itself.
[[maybe_unused]] const TTypeInfo* const LinkedInObjectTypeType = RegisterEnum<TLinkedInObjectType>(
    "TLinkedInObjectType", {"loCompany", "loIndustry", "loPeople"});
// The profile reader's PhoneType sends "home" to lpHome and "work" to lpWork. Every other text
// becomes lpMobile.
[[maybe_unused]] const TTypeInfo* const LinkedInPhoneTypeType =
    RegisterEnum<TLinkedInPhoneType>("TLinkedInPhoneType", {"lpHome", "lpWork", "lpMobile"});
// The order of this name list is independent of the profile reader's lookup table. That table
// lists skype first and maps the reply text "msn" to liWindowsLive.
[[maybe_unused]] const TTypeInfo* const LinkedInIMTypeType = RegisterEnum<TLinkedInIMType>(
    "TLinkedInIMType", {"liAIM", "liSkype", "liWindowsLive", "liYahoo", "liICQ", "liGTalk"});

// Forwards to RegisterClass, with Parent as the ancestor under which T is recorded, so the array
// below reads as one call per class.
template <class T, class Parent>
const TClass* Record(const char* Name) {
  return RegisterClass<T, Parent>(Name);
}

// Braced initializers run in element order, so the classes register top to bottom: the five
// TPersistent records, the twenty-one collection items, their twenty-one collections, and last the
// component under TCloudBaseWin. Each name string matches its class identifier; a class is found
// by name through exactly that string.
[[maybe_unused]] const TClass* const LinkedInClasses[] = {
    Record<TLinkedInAuthor, TPersistent>("TLinkedInAuthor"),
    Record<TLinkedInShare, TPersistent>("TLinkedInShare"),
    Record<TLinkedInCompany, TPersistent>("TLinkedInCompany"),
    Record<TLinkedInJob, TPersistent>("TLinkedInJob"),
    Record<TLinkedInProfile, TPersistent>("TLinkedInProfile"),
    Record<TLinkedInLanguage, TCollectionItem>("TLinkedInLanguage"),
    Record<TLinkedInSkill, TCollectionItem>("TLinkedInSkill"),
    Record<TLinkedInPosition, TCollectionItem>("TLinkedInPosition"),
    Record<TLinkedInResource, TCollectionItem>("TLinkedInResource"),
    Record<TLinkedInEducation, TCollectionItem>("TLinkedInEducation"),
    Record<TLinkedInObject, TCollectionItem>("TLinkedInObject"),
    Record<TLinkedInPhoneNumber, TCollectionItem>("TLinkedInPhoneNumber"),
    Record<TLinkedInIMAccount, TCollectionItem>("TLinkedInIMAccount"),
    Record<TLinkedInPublication, TCollectionItem>("TLinkedInPublication"),
    Record<TLinkedInPatent, TCollectionItem>("TLinkedInPatent"),
    Record<TLinkedInCertification, TCollectionItem>("TLinkedInCertification"),
    Record<TLinkedInCourse, TCollectionItem>("TLinkedInCourse"),
    Record<TLinkedInVolunteer, TCollectionItem>("TLinkedInVolunteer"),
    Record<TLinkedInJobBookmark, TCollectionItem>("TLinkedInJobBookmark"),
    Record<TLinkedInGroup, TCollectionItem>("TLinkedInGroup"),
    Record<TLinkedInRecommendation, TCollectionItem>("TLinkedInRecommendation"),
    Record<TLinkedInConnection, TCollectionItem>("TLinkedInConnection"),
    Record<TLinkedInLocation, TCollectionItem>("TLinkedInLocation"),
    Record<TPeopleResult, TCollectionItem>("TPeopleResult"),
    Record<TCompanyResult, TCollectionItem>("TCompanyResult"),
    Record<TJobResult, TCollectionItem>("TJobResult"),
    Record<TLinkedInLanguages, TCollection>("TLinkedInLanguages"),
    Record<TLinkedInSkills, TCollection>("TLinkedInSkills"),
    Record<TLinkedInPositions, TCollection>("TLinkedInPositions"),
    Record<TLinkedInResources, TCollection>("TLinkedInResources"),
    Record<TLinkedInEducations, TCollection>("TLinkedInEducations"),
    Record<TLinkedInObjects, TCollection>("TLinkedInObjects"),
    Record<TLinkedInPhoneNumbers, TCollection>("TLinkedInPhoneNumbers"),
    Record<TLinkedInIMAccounts, TCollection>("TLinkedInIMAccounts"),
    Record<TLinkedInPublications, TCollection>("TLinkedInPublications"),
    Record<TLinkedInPatents, TCollection>("TLinkedInPatents"),
    Record<TLinkedInCertifications, TCollection>("TLinkedInCertifications"),
    Record<TLinkedInCourses, TCollection>("TLinkedInCourses"),
    Record<TLinkedInVolunteerExperiences, TCollection>("TLinkedInVolunteerExperiences"),
    Record<TLinkedInJobBookmarks, TCollection>("TLinkedInJobBookmarks"),
    Record<TLinkedInGroups, TCollection>("TLinkedInGroups"),
    Record<TLinkedInRecommendations, TCollection>("TLinkedInRecommendations"),
    Record<TLinkedInConnections, TCollection>("TLinkedInConnections"),
    Record<TLinkedInLocations, TCollection>("TLinkedInLocations"),
    Record<TPeopleResults, TCollection>("TPeopleResults"),
    Record<TCompanyResults, TCollection>("TCompanyResults"),
    Record<TJobResults, TCollection>("TJobResults"),
    Record<TWexCustomLinkedIn, TCloudBaseWin>("TWexCustomLinkedIn"),
};

}  // namespace
}  // namespace nephora::linkedin
