/*
 * Copying, construction and destruction of the LinkedIn record classes. Every Assign goes through
 * AssignFromSame, which copies only from a source of the same class that is not the target itself;
 * otherwise nothing changes. Owned sub-objects (author, company, profile and list objects) are
 * created in the constructors and freed by the defaulted destructors, so their getters always
 * reach a live object while the record exists. Nested companies are copied value by value with
 * CopyCompanyValues, a profile's lists through each list's own Assign, and its current share with
 * CopyShareValues.
 */
#include "social/linkedin/CloudLinkedInRecords.h"

#include "platform/objects/StringList.h"

namespace nephora::linkedin {

namespace {

// Runs Copy with Source seen as a T when it is one (and not Target itself); any other
// source changes nothing.
template <class T, class F>
void AssignFromSame(T& Target, const TPersistent* Source, F Copy) {
  // A source of a class derived from T also passes the cast. A null, base-class or unrelated
  // source yields nullptr and is ignored without error.
  const auto* source = dynamic_cast<const T*>(Source);
  // The self check makes x.Assign(&x) do nothing instead of handing each owned list to its own
  // Assign.
  if (source != nullptr && source != &Target) Copy(*source);
}

// The author gets only its ID and names. The share has no Assign here, so a profile copies its
// current share through this function.
void CopyShareValues(TLinkedInShare& Target, const TLinkedInShare& Source) {
  Target.ID = Source.ID;
  Target.Comment = Source.Comment;
  Target.TimeStamp = Source.TimeStamp;
  Target.Description = Source.Description;
  Target.URL = Source.URL;
  Target.Title = Source.Title;
  Target.Author()->ID = Source.Author()->ID;
  Target.Author()->FirstName = Source.Author()->FirstName;
  Target.Author()->LastName = Source.Author()->LastName;
}

// Every value of a company, the items of its lists and the lines of Specialties included:
// what the classes that hold a company copy (the company has no Assign of its own).
void CopyCompanyValues(TLinkedInCompany& Target, const TLinkedInCompany& Source) {
  // The three lists are copied through Assign, item by item, so each company keeps its own list
  // objects and shares nothing with Source.
  Target.ID = Source.ID;
  Target.Industries()->Assign(Source.Industries());
  Target.CompanyName = Source.CompanyName;
  Target.Size = Source.Size;
  Target.Description = Source.Description;
  Target.Website = Source.Website;
  Target.ImageURL = Source.ImageURL;
  Target.CompanyType = Source.CompanyType;
  Target.Ticker = Source.Ticker;
  Target.BlogURL = Source.BlogURL;
  Target.TwitterID = Source.TwitterID;
  Target.Specialties()->Assign(Source.Specialties());
  Target.StockExchange = Source.StockExchange;
  Target.Locations()->Assign(Source.Locations());
}

}  // namespace

// --- Items without owned objects -------------------------------------------------------

void TLinkedInLanguage::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInLanguage& s) {
    ID = s.ID;
    LanguageName = s.LanguageName;
  });
}

void TLinkedInSkill::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInSkill& s) {
    ID = s.ID;
    SkillName = s.SkillName;
  });
}

void TLinkedInResource::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInResource& s) {
    ID = s.ID;
    ResourceName = s.ResourceName;
    URL = s.URL;
  });
}

void TLinkedInEducation::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInEducation& s) {
    ID = s.ID;
    Degree = s.Degree;
    SchoolName = s.SchoolName;
  });
}

// ObjectType is copied together with the ID and name, so an entry keeps whether it is a company,
// an industry or a person.
void TLinkedInObject::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInObject& s) {
    ID = s.ID;
    ObjectName = s.ObjectName;
    ObjectType = s.ObjectType;
  });
}

void TLinkedInPhoneNumber::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInPhoneNumber& s) {
    PhoneNumber = s.PhoneNumber;
    PhoneType = s.PhoneType;
  });
}

void TLinkedInIMAccount::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInIMAccount& s) {
    AccountName = s.AccountName;
    AccountType = s.AccountType;
  });
}

void TLinkedInPublication::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInPublication& s) {
    ID = s.ID;
    PublicationTitle = s.PublicationTitle;
    PublicationDate = s.PublicationDate;
  });
}

void TLinkedInPatent::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInPatent& s) {
    ID = s.ID;
    PatentTitle = s.PatentTitle;
    PatentDate = s.PatentDate;
  });
}

void TLinkedInCertification::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInCertification& s) {
    ID = s.ID;
    CertificationName = s.CertificationName;
  });
}

void TLinkedInCourse::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInCourse& s) {
    ID = s.ID;
    CourseName = s.CourseName;
    Number = s.Number;
  });
}

void TLinkedInVolunteer::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInVolunteer& s) {
    ID = s.ID;
    Organization = s.Organization;
    Role = s.Role;
  });
}

void TLinkedInGroup::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInGroup& s) {
    ID = s.ID;
    GroupName = s.GroupName;
    MembershipState = s.MembershipState;
  });
}

// Every value of a location is copied, from both the address and the contact parts.
void TLinkedInLocation::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInLocation& s) {
    Street1 = s.Street1;
    Street2 = s.Street2;
    City = s.City;
    State = s.State;
    PostalCode = s.PostalCode;
    CountryCode = s.CountryCode;
    RegionCode = s.RegionCode;
    Phone1 = s.Phone1;
    Phone2 = s.Phone2;
    Description = s.Description;
  });
}

// Only the ID and the two names are copied.
void TPeopleResult::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TPeopleResult& s) {
    ID = s.ID;
    FirstName = s.FirstName;
    LastName = s.LastName;
  });
}

void TCompanyResult::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TCompanyResult& s) {
    ID = s.ID;
    CompanyName = s.CompanyName;
  });
}

// --- Shares and companies --------------------------------------------------------------

TLinkedInShare::TLinkedInShare() : FAuthor(std::make_unique<TLinkedInAuthor>()) {}

TLinkedInShare::~TLinkedInShare() = default;

// The three lists exist from construction on, so the readers and CopyCompanyValues can use them
// without null checks.
TLinkedInCompany::TLinkedInCompany()
    : FIndustries(std::make_unique<TLinkedInObjects>()),
      FSpecialties(std::make_unique<TStringList>()),
      FLocations(std::make_unique<TLinkedInLocations>()) {}

TLinkedInCompany::~TLinkedInCompany() = default;

// --- Items that own a company ----------------------------------------------------------

TLinkedInPosition::TLinkedInPosition() : FCompany(std::make_unique<TLinkedInCompany>()) {}

TLinkedInPosition::~TLinkedInPosition() = default;

// The position's own company receives the source company's values; the two positions never share a
// company object.
void TLinkedInPosition::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInPosition& s) {
    ID = s.ID;
    Title = s.Title;
    IsCurrent = s.IsCurrent;
    StartMonth = s.StartMonth;
    EndMonth = s.EndMonth;
    StartYear = s.StartYear;
    EndYear = s.EndYear;
    CopyCompanyValues(*FCompany, *s.FCompany);
  });
}

TLinkedInJobBookmark::TLinkedInJobBookmark() : FCompany(std::make_unique<TLinkedInCompany>()) {}

TLinkedInJobBookmark::~TLinkedInJobBookmark() = default;

// Copies the bookmark's values and then the values of its company into the bookmark's own company.
void TLinkedInJobBookmark::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInJobBookmark& s) {
    ID = s.ID;
    SavedTimestamp = s.SavedTimestamp;
    PositionTitle = s.PositionTitle;
    Description = s.Description;
    IsActive = s.IsActive;
    IsApplied = s.IsApplied;
    CopyCompanyValues(*FCompany, *s.FCompany);
  });
}

TJobResult::TJobResult() : FCompany(std::make_unique<TLinkedInCompany>()) {}

TJobResult::~TJobResult() = default;

// The ID, description and location are copied, plus the company's values into this result's own
// company.
void TJobResult::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TJobResult& s) {
    ID = s.ID;
    Description = s.Description;
    Location = s.Location;
    CopyCompanyValues(*FCompany, *s.FCompany);
  });
}

// --- Profiles --------------------------------------------------------------------------

TLinkedInProfile::TLinkedInProfile()
    : FPositions(std::make_unique<TLinkedInPositions>()),
      FCurrentShare(std::make_unique<TLinkedInShare>()),
      FPublications(std::make_unique<TLinkedInPublications>()),
      FPatents(std::make_unique<TLinkedInPatents>()),
      FLanguages(std::make_unique<TLinkedInLanguages>()),
      FSkills(std::make_unique<TLinkedInSkills>()),
      FCertifications(std::make_unique<TLinkedInCertifications>()),
      FEducations(std::make_unique<TLinkedInEducations>()),
      FCourses(std::make_unique<TLinkedInCourses>()),
      FVolunteerExperience(std::make_unique<TLinkedInVolunteerExperiences>()),
      FRecommendations(std::make_unique<TLinkedInRecommendations>()),
      FFollowing(std::make_unique<TLinkedInObjects>()),
      FJobBookmarks(std::make_unique<TLinkedInJobBookmarks>()),
      FGroups(std::make_unique<TLinkedInGroups>()),
      FResources(std::make_unique<TLinkedInResources>()),
      FPhoneNumbers(std::make_unique<TLinkedInPhoneNumbers>()),
      FIMAccounts(std::make_unique<TLinkedInIMAccounts>()) {}

TLinkedInProfile::~TLinkedInProfile() = default;

// Copies the text fields named below and the lists named below, each list through its own Assign,
// which replaces the items. The current share is copied by value into this profile's share object.
void TLinkedInProfile::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInProfile& s) {
    RequestURL = s.RequestURL;
    ID = s.ID;
    FirstName = s.FirstName;
    LastName = s.LastName;
    FormattedName = s.FormattedName;
    MaidenName = s.MaidenName;
    EmailAddress = s.EmailAddress;
    MainAddress = s.MainAddress;
    Headline = s.Headline;
    Industry = s.Industry;
    Interests = s.Interests;
    PictureURL = s.PictureURL;
    Specialties = s.Specialties;
    Summary = s.Summary;
    FLanguages->Assign(s.FLanguages.get());
    FSkills->Assign(s.FSkills.get());
    FPositions->Assign(s.FPositions.get());
    FResources->Assign(s.FResources.get());
    FEducations->Assign(s.FEducations.get());
    FFollowing->Assign(s.FFollowing.get());
    FIMAccounts->Assign(s.FIMAccounts.get());
    FPublications->Assign(s.FPublications.get());
    FPatents->Assign(s.FPatents.get());
    FCertifications->Assign(s.FCertifications.get());
    FCourses->Assign(s.FCourses.get());
    FVolunteerExperience->Assign(s.FVolunteerExperience.get());
    FJobBookmarks->Assign(s.FJobBookmarks.get());
    FGroups->Assign(s.FGroups.get());
    FRecommendations->Assign(s.FRecommendations.get());
    CopyShareValues(*FCurrentShare, *s.FCurrentShare);
  });
}

// Every recommendation owns a complete profile, which owns its own recommendations list. That list
// starts empty, so construction stops after one level.
TLinkedInRecommendation::TLinkedInRecommendation()
    : FRecommender(std::make_unique<TLinkedInProfile>()) {}

TLinkedInRecommendation::~TLinkedInRecommendation() = default;

void TLinkedInRecommendation::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source, [this](const TLinkedInRecommendation& s) {
    ID = s.ID;
    RecommendationType = s.RecommendationType;
    RecommendationText = s.RecommendationText;
    // The recommender's Assign copies its lists too, including its own recommendations. The depth
    // of copying follows the depth of the data.
    FRecommender->Assign(s.FRecommender.get());
  });
}

TLinkedInConnection::TLinkedInConnection() : FProfile(std::make_unique<TLinkedInProfile>()) {}

TLinkedInConnection::~TLinkedInConnection() = default;

// Only the connection's profile is copied, into the profile the connection already owns.
void TLinkedInConnection::Assign(const TPersistent* Source) {
  AssignFromSame(*this, Source,
                 [this](const TLinkedInConnection& s) { FProfile->Assign(s.FProfile.get()); });
}

// --- Jobs ------------------------------------------------------------------------------

TLinkedInJob::TLinkedInJob()
    : FCompany(std::make_unique<TLinkedInCompany>()),
      FIndustries(std::make_unique<TLinkedInObjects>()),
      FJobPoster(std::make_unique<TLinkedInProfile>()) {}

TLinkedInJob::~TLinkedInJob() = default;

}  // namespace nephora::linkedin
