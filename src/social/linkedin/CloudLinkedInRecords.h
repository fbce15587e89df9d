#pragma once
// The LinkedIn records: members' profiles and what they list, companies, jobs, search
// parameters and search results. The LinkedIn client fills them; they read nothing
// themselves.
//
// Ownership: every record owns the objects behind its object-valued properties, made with
// it and freed with it; a collection owns its items. Assign copies the values a class lists
// from a source of its own class, deep (owned objects are never shared), and ignores any
// other source. TLinkedInAuthor, TLinkedInShare, TLinkedInCompany and TLinkedInJob have no
// Assign of their own: the classes that hold them copy their values.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/CloudCountries.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TStringList;
}  // namespace nephora

namespace nephora::linkedin {

enum TLinkedInObjectType { loCompany, loIndustry, loPeople };
enum TLinkedInPhoneType { lpHome, lpWork, lpMobile };
enum TLinkedInIMType { liAIM, liSkype, liWindowsLive, liYahoo, liICQ, liGTalk };

// --- Search parameters: plain values; icNone means no country filter. ------------------

struct TPeopleSearchParam {
  std::string Keywords;
  std::string FirstName;
  std::string LastName;
  std::string CompanyName;
  TISO3166Country CountryCode = icNone;
};

struct TCompanySearchParam {
  std::string Keywords;
  TISO3166Country CountryCode = icNone;
  /// 0 or less: no industry filter.
  std::int32_t IndustryCode = 0;
};

struct TJobSearchParam {
  std::string Keywords;
  std::string JobTitle;
  std::string CompanyName;
  TISO3166Country CountryCode = icNone;
};

// --- Items without owned objects, and their collections --------------------------------

class TLinkedInLanguage : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInLanguage"; }
  std::string ID;
  std::string LanguageName;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInSkill : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInSkill"; }
  std::string ID;
  std::string SkillName;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInResource : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInResource"; }
  std::string ID;
  std::string ResourceName;
  std::string URL;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInEducation : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInEducation"; }
  std::string ID;
  std::string Degree;
  std::string SchoolName;
  void Assign(const TPersistent* Source) override;
};

/// A company, industry or person, by identifier (an industry's code) and name.
class TLinkedInObject : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInObject"; }
  std::string ID;
  std::string ObjectName;
  TLinkedInObjectType ObjectType = loCompany;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInPhoneNumber : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInPhoneNumber"; }
  std::string PhoneNumber;
  TLinkedInPhoneType PhoneType = lpHome;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInIMAccount : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInIMAccount"; }
  std::string AccountName;
  TLinkedInIMType AccountType = liAIM;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInPublication : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInPublication"; }
  std::string ID;
  TDateTime PublicationDate = 0;
  std::string PublicationTitle;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInPatent : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInPatent"; }
  std::string ID;
  TDateTime PatentDate = 0;
  std::string PatentTitle;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInCertification : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInCertification"; }
  std::string ID;
  std::string CertificationName;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInCourse : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInCourse"; }
  std::string ID;
  std::string CourseName;
  std::string Number;
  void Assign(const TPersistent* Source) override;
};

class TLinkedInVolunteer : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInVolunteer"; }
  std::string ID;
  std::string Organization;
  std::string Role;
  void Assign(const TPersistent* Source) override;
};

/// A group membership; MembershipState as the service words it.
class TLinkedInGroup : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInGroup"; }
  std::string ID;
  std::string GroupName;
  std::string MembershipState;
  void Assign(const TPersistent* Source) override;
};

/// An office of a company.
class TLinkedInLocation : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLinkedInLocation"; }
  std::string Street1;
  std::string Street2;
  std::string City;
  std::string State;
  std::string PostalCode;
  std::string CountryCode;
  std::string RegionCode;
  std::string Phone1;
  std::string Phone2;
  std::string Description;
  void Assign(const TPersistent* Source) override;
};

class TPeopleResult : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TPeopleResult"; }
  std::string ID;
  std::string FirstName;
  std::string LastName;
  void Assign(const TPersistent* Source) override;
};

class TCompanyResult : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TCompanyResult"; }
  std::string ID;
  std::string CompanyName;
  void Assign(const TPersistent* Source) override;
};

// A collection of one item class, created without an owner.
#define NEPHORA_LINKEDIN_COLLECTION(Name, Item)              \
  class Name : public TCollectionOf<Item> {                  \
   public:                                                   \
    using TCollectionOf::TCollectionOf;                      \
    std::string ClassName() const override { return #Name; } \
  }

NEPHORA_LINKEDIN_COLLECTION(TLinkedInLanguages, TLinkedInLanguage);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInSkills, TLinkedInSkill);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInResources, TLinkedInResource);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInEducations, TLinkedInEducation);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInObjects, TLinkedInObject);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInPhoneNumbers, TLinkedInPhoneNumber);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInIMAccounts, TLinkedInIMAccount);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInPublications, TLinkedInPublication);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInPatents, TLinkedInPatent);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInCertifications, TLinkedInCertification);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInCourses, TLinkedInCourse);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInVolunteerExperiences, TLinkedInVolunteer);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInGroups, TLinkedInGroup);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInLocations, TLinkedInLocation);
NEPHORA_LINKEDIN_COLLECTION(TPeopleResults, TPeopleResult);
NEPHORA_LINKEDIN_COLLECTION(TCompanyResults, TCompanyResult);

// --- Shares and companies --------------------------------------------------------------

/// The member who posted a share.
class TLinkedInAuthor : public TPersistent {
 public:
  std::string ClassName() const override { return "TLinkedInAuthor"; }
  std::string ID;
  std::string FirstName;
  std::string LastName;
};

/// A status update of a member; owns its Author.
class TLinkedInShare : public TPersistent {
 public:
  TLinkedInShare();
  ~TLinkedInShare() override;
  std::string ClassName() const override { return "TLinkedInShare"; }

  std::string ID;
  TLinkedInAuthor* Author() const noexcept { return FAuthor.get(); }
  /// The member's text.
  std::string Comment;
  TDateTime TimeStamp = 0;
  /// Description, address and title of the shared content.
  std::string Description;
  std::string URL;
  std::string Title;

 private:
  std::unique_ptr<TLinkedInAuthor> FAuthor;
};

/// A company; owns its Industries, Specialties and Locations. Size and CompanyType hold
/// the service's wording.
class TLinkedInCompany : public TPersistent {
 public:
  TLinkedInCompany();
  ~TLinkedInCompany() override;
  std::string ClassName() const override { return "TLinkedInCompany"; }

  std::string ID;
  TLinkedInObjects* Industries() const noexcept { return FIndustries.get(); }
  std::string CompanyName;
  std::string Size;
  std::string Description;
  std::string Website;
  std::string ImageURL;
  std::string CompanyType;
  std::string Ticker;
  std::string BlogURL;
  std::string TwitterID;
  TStringList* Specialties() const noexcept { return FSpecialties.get(); }
  std::string StockExchange;
  TLinkedInLocations* Locations() const noexcept { return FLocations.get(); }

 private:
  std::unique_ptr<TLinkedInObjects> FIndustries;
  std::unique_ptr<TStringList> FSpecialties;
  std::unique_ptr<TLinkedInLocations> FLocations;
};

// --- Items that own a company ----------------------------------------------------------

/// A job held; months 1 to 12, 0 when the service gives none.
class TLinkedInPosition : public TCollectionItem {
 public:
  TLinkedInPosition();
  ~TLinkedInPosition() override;
  std::string ClassName() const override { return "TLinkedInPosition"; }

  std::string ID;
  bool IsCurrent = false;
  std::string Title;
  std::string Summary;
  std::int32_t StartMonth = 0;
  std::int32_t StartYear = 0;
  std::int32_t EndMonth = 0;
  std::int32_t EndYear = 0;
  TLinkedInCompany* Company() const noexcept { return FCompany.get(); }

  /// Everything but Summary.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TLinkedInCompany> FCompany;
};

/// A saved job.
class TLinkedInJobBookmark : public TCollectionItem {
 public:
  TLinkedInJobBookmark();
  ~TLinkedInJobBookmark() override;
  std::string ClassName() const override { return "TLinkedInJobBookmark"; }

  /// The job's identifier.
  std::string ID;
  bool IsApplied = false;
  bool IsActive = false;
  /// A snippet of the posting.
  std::string Description;
  std::string PositionTitle;
  TLinkedInCompany* Company() const noexcept { return FCompany.get(); }
  TDateTime SavedTimestamp = 0;

  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TLinkedInCompany> FCompany;
};

/// One hit of the job search.
class TJobResult : public TCollectionItem {
 public:
  TJobResult();
  ~TJobResult() override;
  std::string ClassName() const override { return "TJobResult"; }

  std::string ID;
  TLinkedInCompany* Company() const noexcept { return FCompany.get(); }
  std::string Description;
  std::string Location;
  std::string Position;

  /// Everything but Position.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TLinkedInCompany> FCompany;
};

NEPHORA_LINKEDIN_COLLECTION(TLinkedInPositions, TLinkedInPosition);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInJobBookmarks, TLinkedInJobBookmark);
NEPHORA_LINKEDIN_COLLECTION(TJobResults, TJobResult);

// --- Profiles --------------------------------------------------------------------------

class TLinkedInRecommendations;

/// A member profile; owns CurrentShare and its sixteen lists.
class TLinkedInProfile : public TPersistent {
 public:
  TLinkedInProfile();
  ~TLinkedInProfile() override;
  std::string ClassName() const override { return "TLinkedInProfile"; }

  /// The member's standard profile page.
  std::string RequestURL;
  std::string ID;
  std::string FirstName;
  std::string LastName;
  std::string MaidenName;
  std::string FormattedName;
  std::string EmailAddress;
  std::int32_t ConnectionsCount = 0;
  bool ConnectionsCapped = false;
  TLinkedInPositions* Positions() const noexcept { return FPositions.get(); }
  std::string Location;
  std::string CountryCode;
  TLinkedInShare* CurrentShare() const noexcept { return FCurrentShare.get(); }
  std::string PublicProfileURL;
  std::int32_t Distance = 0;
  TDateTime LastModified = 0;
  std::string Associations;
  std::string Honors;
  std::string ProposalComments;
  TLinkedInPublications* Publications() const noexcept { return FPublications.get(); }
  TLinkedInPatents* Patents() const noexcept { return FPatents.get(); }
  TLinkedInLanguages* Languages() const noexcept { return FLanguages.get(); }
  TLinkedInSkills* Skills() const noexcept { return FSkills.get(); }
  TLinkedInCertifications* Certifications() const noexcept { return FCertifications.get(); }
  TLinkedInEducations* Educations() const noexcept { return FEducations.get(); }
  TLinkedInCourses* Courses() const noexcept { return FCourses.get(); }
  TLinkedInVolunteerExperiences* VolunteerExperience() const noexcept {
    return FVolunteerExperience.get();
  }
  TLinkedInRecommendations* Recommendations() const noexcept { return FRecommendations.get(); }
  /// Companies, industries and people the member follows.
  TLinkedInObjects* Following() const noexcept { return FFollowing.get(); }
  TLinkedInJobBookmarks* JobBookmarks() const noexcept { return FJobBookmarks.get(); }
  TLinkedInGroups* Groups() const noexcept { return FGroups.get(); }
  TDateTime BirthDate = 0;
  TLinkedInResources* Resources() const noexcept { return FResources.get(); }
  TLinkedInPhoneNumbers* PhoneNumbers() const noexcept { return FPhoneNumbers.get(); }
  TLinkedInIMAccounts* IMAccounts() const noexcept { return FIMAccounts.get(); }
  std::string MainAddress;
  std::string Headline;
  std::string Industry;
  std::string Interests;
  std::string PictureURL;
  std::string Specialties;
  std::string Summary;

  /// From another profile: the names, addresses and texts of the profile, the items of
  /// every list but PhoneNumbers, and the values of CurrentShare with its author. Not
  /// copied: PhoneNumbers, BirthDate, Location, CountryCode, LastModified, Distance,
  /// ConnectionsCount, ConnectionsCapped, PublicProfileURL, Associations,
  /// ProposalComments and Honors.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TLinkedInPositions> FPositions;
  std::unique_ptr<TLinkedInShare> FCurrentShare;
  std::unique_ptr<TLinkedInPublications> FPublications;
  std::unique_ptr<TLinkedInPatents> FPatents;
  std::unique_ptr<TLinkedInLanguages> FLanguages;
  std::unique_ptr<TLinkedInSkills> FSkills;
  std::unique_ptr<TLinkedInCertifications> FCertifications;
  std::unique_ptr<TLinkedInEducations> FEducations;
  std::unique_ptr<TLinkedInCourses> FCourses;
  std::unique_ptr<TLinkedInVolunteerExperiences> FVolunteerExperience;
  std::unique_ptr<TLinkedInRecommendations> FRecommendations;
  std::unique_ptr<TLinkedInObjects> FFollowing;
  std::unique_ptr<TLinkedInJobBookmarks> FJobBookmarks;
  std::unique_ptr<TLinkedInGroups> FGroups;
  std::unique_ptr<TLinkedInResources> FResources;
  std::unique_ptr<TLinkedInPhoneNumbers> FPhoneNumbers;
  std::unique_ptr<TLinkedInIMAccounts> FIMAccounts;
};

/// A recommendation received; owns its Recommender. RecommendationType holds the
/// service's wording.
class TLinkedInRecommendation : public TCollectionItem {
 public:
  TLinkedInRecommendation();
  ~TLinkedInRecommendation() override;
  std::string ClassName() const override { return "TLinkedInRecommendation"; }

  std::string ID;
  std::string RecommendationText;
  std::string RecommendationType;
  TLinkedInProfile* Recommender() const noexcept { return FRecommender.get(); }

  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TLinkedInProfile> FRecommender;
};

/// A first-degree connection; owns its Profile.
class TLinkedInConnection : public TCollectionItem {
 public:
  TLinkedInConnection();
  ~TLinkedInConnection() override;
  std::string ClassName() const override { return "TLinkedInConnection"; }

  TLinkedInProfile* Profile() const noexcept { return FProfile.get(); }

  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TLinkedInProfile> FProfile;
};

NEPHORA_LINKEDIN_COLLECTION(TLinkedInRecommendations, TLinkedInRecommendation);
NEPHORA_LINKEDIN_COLLECTION(TLinkedInConnections, TLinkedInConnection);

#undef NEPHORA_LINKEDIN_COLLECTION

// --- Jobs ------------------------------------------------------------------------------

/// A job posting; owns its Company, JobPoster and Industries. ExperienceLevel holds the
/// service's wording.
class TLinkedInJob : public TPersistent {
 public:
  TLinkedInJob();
  ~TLinkedInJob() override;
  std::string ClassName() const override { return "TLinkedInJob"; }

  std::string ID;
  TLinkedInCompany* Company() const noexcept { return FCompany.get(); }
  std::string Description;
  /// The job title.
  std::string Position;
  bool IsActive = false;
  std::string ExperienceLevel;
  TLinkedInObjects* Industries() const noexcept { return FIndustries.get(); }
  /// Place name.
  std::string Location;
  /// Two-letter code.
  std::string CountryCode;
  TDateTime PostingDate = 0;
  /// The posting's page.
  std::string JobURL;
  std::string SkillsAndExperience;
  /// The poster's ID, FirstName, LastName and Headline.
  TLinkedInProfile* JobPoster() const noexcept { return FJobPoster.get(); }
  std::string Salary;

 private:
  std::unique_ptr<TLinkedInCompany> FCompany;
  std::unique_ptr<TLinkedInObjects> FIndustries;
  std::unique_ptr<TLinkedInProfile> FJobPoster;
};

}  // namespace nephora::linkedin
