// GetCompanyInfo and GetJobInfo: one company or one job posting by its identifier.

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInJson_p.h"
#include "social/linkedin/CloudLinkedInReaders_p.h"

namespace nephora::linkedin {

namespace {

// Appended unencoded after the encoded ID. The selector uses hyphenated names, while
// ReadCompanyInfo reads the camelCase keys of the reply (website-url arrives as websiteUrl). The
// nested address and contact-info selectors feed ReadLocation's address and contactInfo objects.
constexpr const char* kCompanyFields =
    ":(id,name,employee-count-range,industries,description,website-url,"
    "logo-url,company-type,ticker,blog-rss-url,twitter-id,specialties,"
    "stock-exchange,locations:(description,address:(street1,street2,city,state,"
    "postal-code,country-code,region-code),contact-info:(phone1,phone2)))";

// The position:(...) selector brings the title, location, industries and experience level that
// ReadJobInfo reads inside its "position" object. job-poster arrives as jobPoster.
constexpr const char* kJobFields =
    ":(id,active,posting-date,company,position:(title,location,industries,"
    "experience-level),description,skills-and-experience,salary,job-poster,"
    "site-job-url)";

// Replaces Industries with the industries of Name's "values" array, when it has one.
void ReadIndustries(const TJSONObject* O, TLinkedInObjects* Industries) {
  // The list is cleared only when "industries" carries a "values" array. Each industry's "code"
  // becomes its ID.
  ReadList(O, "industries", Industries, [](TLinkedInObject* I, const TJSONObject* Item) {
    I->ID = GetJSONText(Item, "code");
    I->ObjectName = GetJSONText(Item, "name");
    I->ObjectType = loIndustry;
  });
}

// Name = the "name" of the member object Member, when that object is there.
void ReadName(const TJSONObject* O, std::string_view Member, std::string& Name) {
  // When Member is missing, Name keeps its previous value.
  if (const TJSONObject* object = GetJSONObjectMember(O, Member))
    Name = GetJSONText(object, "name");
}

// Filler for ReadList, applied to a freshly added item. Address and contact fields stay as the new
// item has them when "address" or "contactInfo" is missing.
void ReadLocation(TLinkedInLocation* L, const TJSONObject* O) {
  L->Description = GetJSONText(O, "description");
  if (const TJSONObject* address = GetJSONObjectMember(O, "address")) {
    L->Street1 = GetJSONText(address, "street1");
    L->Street2 = GetJSONText(address, "street2");
    L->City = GetJSONText(address, "city");
    L->State = GetJSONText(address, "state");
    L->PostalCode = GetJSONText(address, "postalCode");
    L->RegionCode = GetJSONText(address, "regionCode");
    L->CountryCode = GetJSONText(address, "countryCode");
  }
  if (const TJSONObject* contact = GetJSONObjectMember(O, "contactInfo")) {
    L->Phone1 = GetJSONText(contact, "phone1");
    L->Phone2 = GetJSONText(contact, "phone2");
  }
}

}  // namespace

TLinkedInCompany* TWexCustomLinkedIn::GetCompanyInfo(const std::string& ID) {
  // The ID is URL-encoded so that characters such as '/' or '?' stay inside the path segment.
  const TRpcReply reply = Rpc().Send("GET", ApiUrl("companies/" + URLEncode(ID) + kCompanyFields));
  // When the reply has no object, FCompany keeps the values of the previous call. The component
  // owns the returned object and returns the same one on every call.
  if (reply.Object() != nullptr) internal::ReadCompanyInfo(reply.Object(), FCompany.get());
  return FCompany.get();
}

// The scalar fields are overwritten on every call. The lists and the three named members change
// only when the reply carries them, so a reply without "locations" keeps the earlier locations.
void internal::ReadCompanyInfo(const TJSONObject* O, TLinkedInCompany* C) {
  C->ID = GetJSONText(O, "id");
  C->CompanyName = GetJSONText(O, "name");
  C->Description = GetJSONText(O, "description");
  C->Website = GetJSONText(O, "websiteUrl");
  C->ImageURL = GetJSONText(O, "logoUrl");
  C->Ticker = GetJSONText(O, "ticker");
  C->BlogURL = GetJSONText(O, "blogRssUrl");
  C->TwitterID = GetJSONText(O, "twitterId");
  ReadName(O, "companyType", C->CompanyType);
  ReadName(O, "employeeCountRange", C->Size);
  ReadName(O, "stockExchange", C->StockExchange);
  ReadList(O, "locations", C->Locations(), ReadLocation);
  ReadIndustries(O, C->Industries());
  if (const TJSONArray* specialties = ValuesOf(O, "specialties")) {
    // Each element's JSON text as it stands: a string keeps its double quotes.
    C->Specialties()->Clear();
    // Specialties are added only when the reply has a "values" array; otherwise the lines from an
    // earlier call stay.
    for (int i = 0; i < specialties->Count(); ++i)
      C->Specialties()->Add(specialties->Items(i)->ToString());
  }
}

TLinkedInJob* TWexCustomLinkedIn::GetJobInfo(const std::string& ID) {
  const TRpcReply reply = Rpc().Send("GET", ApiUrl("jobs/" + URLEncode(ID) + kJobFields));
  // As with companies, a reply without an object leaves FJob as it was, and the same owned object
  // is returned each time.
  if (reply.Object() != nullptr) internal::ReadJobInfo(reply.Object(), FJob.get());
  return FJob.get();
}

// Fills the job in place. Nested parts are touched only when their objects are present.
void internal::ReadJobInfo(const TJSONObject* O, TLinkedInJob* J) {
  J->ID = GetJSONText(O, "id");
  J->Description = GetJSONText(O, "description");
  J->Salary = GetJSONText(O, "salary");
  J->JobURL = GetJSONText(O, "siteJobUrl");
  J->SkillsAndExperience = GetJSONText(O, "skillsAndExperience");
  J->IsActive = GetJSONTrue(O, "active");
  // Only four profile fields come from the poster. The poster's other fields and lists keep what
  // they held before.
  if (const TJSONObject* poster = GetJSONObjectMember(O, "jobPoster")) {
    TLinkedInProfile* P = J->JobPoster();
    P->ID = GetJSONText(poster, "id");
    P->FirstName = GetJSONText(poster, "firstName");
    P->LastName = GetJSONText(poster, "lastName");
    P->Headline = GetJSONText(poster, "headline");
  }
  // Only the company's id and name are read; its other values stay as before.
  if (const TJSONObject* company = GetJSONObjectMember(O, "company"))
    ReadCompany(company, J->Company());
  if (const TJSONObject* position = GetJSONObjectMember(O, "position")) {
    J->Position = GetJSONText(position, "title");
    ReadName(position, "experienceLevel", J->ExperienceLevel);
    ReadIndustries(position, J->Industries());
    // The location's name and its country code are read from two nested levels,
    // position.location.country.code.
    if (const TJSONObject* location = GetJSONObjectMember(position, "location")) {
      J->Location = GetJSONText(location, "name");
      if (const TJSONObject* country = GetJSONObjectMember(location, "country"))
        J->CountryCode = GetJSONText(country, "code");
    }
  }
}

}  // namespace nephora::linkedin
