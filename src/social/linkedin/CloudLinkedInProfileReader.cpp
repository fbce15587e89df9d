// ParseJSONProfile: a profile reply onto a TLinkedInProfile and its lists.

#include "core/convert/CloudDates.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInJson_p.h"

namespace nephora::linkedin {

namespace {

// A number member as a 32-bit integer; raises EInvalidCast for another kind of value.
std::int32_t Number(const TJSONObject* O, std::string_view Name) {
  // The looked-up value is dereferenced directly, so every caller first checks that the pair
  // exists, either with Present or with non-empty text. A JSON null that passes Present still
  // raises EInvalidCast, and so does a numeric string such as "5".
  return O->GetValue(Name)->As<TJSONNumber>().AsInt();
}

// A millisecond timestamp as a UTC date-time, when its text is not empty.
void ReadTimestamp(const TJSONObject* O, std::string_view Name, TDateTime& Field) {
  // Field is left unchanged when the member is missing or its text is empty.
  if (!GetJSONText(O, Name).empty()) Field = MSecToTime(TCloudBase::GetJSONInt64(O, Name));
}

// A "date" object with day, month and year all given; raises EConvertError for an
// impossible date.
void ReadFullDate(const TJSONObject* O, TDateTime& Field) {
  const TJSONObject* date = GetJSONObjectMember(O, "date");
  const std::string day = GetJSONText(date, "day"), month = GetJSONText(date, "month"),
                    year = GetJSONText(date, "year");
  // All three parts are required. A date with only a year, such as {"year": 2010}, leaves Field
  // unchanged.
  if (!day.empty() && !month.empty() && !year.empty())
    Field = EncodeDate(StrToInt(year), StrToInt(month), StrToInt(day));
}

void ReadPosition(TLinkedInPosition* P, const TJSONObject* O) {
  P->ID = GetJSONText(O, "id");
  P->Title = GetJSONText(O, "title");
  P->IsCurrent = GetJSONTrue(O, "isCurrent");
  // Used for both month and year. The value must be a JSON number, because Number raises for a
  // numeric string. A missing part leaves the field as it was.
  const auto month = [](const TJSONObject* Date, std::string_view Name, std::int32_t& Field) {
    if (!GetJSONText(Date, Name).empty()) Field = Number(Date, Name);
  };
  const TJSONObject* start = GetJSONObjectMember(O, "startDate");
  month(start, "month", P->StartMonth);
  month(start, "year", P->StartYear);
  const TJSONObject* end = GetJSONObjectMember(O, "endDate");
  month(end, "month", P->EndMonth);
  month(end, "year", P->EndYear);
  // The position item is new from ReadList, and its company's Industries list starts empty. The
  // single Add therefore gives exactly one industry, with a name from the plain "industry" text
  // and no ID.
  if (const TJSONObject* company = GetJSONObjectMember(O, "company")) {
    ReadCompany(company, P->Company());
    P->Company()->Size = GetJSONText(company, "size");
    TLinkedInObject* industry = P->Company()->Industries()->Add();
    industry->ObjectName = GetJSONText(company, "industry");
    industry->ObjectType = loIndustry;
  }
}

// Clears the list whenever "following" is an object, even when none of the three arrays is
// present. Companies are appended first, then industries, then people.
void ReadFollowing(const TJSONObject* O, TLinkedInObjects* Following) {
  Following->Clear();
  const auto add = [Following](const TJSONArray* Items, TLinkedInObjectType Type) {
    for (const TJSONObject* item : EachJSONObject(Items)) {
      TLinkedInObject* entry = Following->Add();
      entry->ID = GetJSONText(item, "id");
      entry->ObjectName = GetJSONText(item, "name");
      entry->ObjectType = Type;
    }
  };
  // Companies come from following.companies.values. Industries and people come from a same-named
  // array nested one level deeper, for example following.industries.industries.
  add(ValuesOf(O, "companies"), loCompany);
  // Industries and people: the array of the same name inside the object member.
  const auto own = [O](std::string_view Name) {
    return GetJSONArrayMember(GetJSONObjectMember(O, Name), Name);
  };
  add(own("industries"), loIndustry);
  add(own("people"), loPeople);
}

// Matching is exact and case-sensitive: "Home", "mobile" and an empty text all become lpMobile.
TLinkedInPhoneType PhoneType(const std::string& Text) {
  if (Text == "home") return lpHome;
  if (Text == "work") return lpWork;
  return lpMobile;
}

// Unknown text leaves Type as the freshly added item has it. The names are distinct, so at most
// one entry matches.
void ReadIMType(const std::string& Text, TLinkedInIMType& Type) {
  static const struct {
    const char* Name;
    TLinkedInIMType Type;
  } kTypes[] = {{"skype", liSkype}, {"aim", liAIM}, {"msn", liWindowsLive},
                {"yahoo", liYahoo}, {"icq", liICQ}, {"gtalk", liGTalk}};
  for (const auto& t : kTypes)
    if (Text == t.Name) Type = t.Type;
}

}  // namespace

// Does nothing when either argument is null. The text fields are always overwritten. The numeric
// fields, the dates and each list change only when the reply carries them.
void TWexCustomLinkedIn::ParseJSONProfile(TLinkedInProfile* P, const TJSONObject* O) {
  if (P == nullptr || O == nullptr) return;
  P->ID = GetJSONText(O, "id");
  P->FirstName = GetJSONText(O, "firstName");
  P->LastName = GetJSONText(O, "lastName");
  P->FormattedName = GetJSONText(O, "formattedName");
  P->MaidenName = GetJSONText(O, "maidenName");
  P->EmailAddress = GetJSONText(O, "emailAddress");
  P->MainAddress = GetJSONText(O, "mainAddress");
  P->Headline = GetJSONText(O, "headline");
  P->Industry = GetJSONText(O, "industry");
  P->Interests = GetJSONText(O, "interests");
  P->Associations = GetJSONText(O, "associations");
  P->ProposalComments = GetJSONText(O, "proposalComments");
  P->Honors = GetJSONText(O, "honors");
  P->PictureURL = GetJSONText(O, "pictureUrl");
  P->Specialties = GetJSONText(O, "specialties");
  P->Summary = GetJSONText(O, "summary");
  // Present is true for a JSON null too, in which case Number raises.
  if (Present(O, "numConnections")) P->ConnectionsCount = Number(O, "numConnections");
  if (Present(O, "numConnectionsCapped"))
    P->ConnectionsCapped = GetJSONTrue(O, "numConnectionsCapped");
  if (Present(O, "distance")) P->Distance = Number(O, "distance");
  if (const TJSONObject* location = GetJSONObjectMember(O, "location")) {
    P->Location = GetJSONText(location, "name");
    if (const TJSONObject* country = GetJSONObjectMember(location, "country"))
      P->CountryCode = GetJSONText(country, "code");
  }
  P->PublicProfileURL = GetJSONText(O, "publicProfileUrl");
  ReadTimestamp(O, "lastModifiedTimestamp", P->LastModified);
  // Without "dateOfBirth", BirthDate keeps its value. With it, a missing day or month gives
  // TDateTime(0).
  if (const TJSONObject* birth = GetJSONObjectMember(O, "dateOfBirth")) {
    std::string year = GetJSONText(birth, "year");
    // {"month": 3, "day": 14} becomes EncodeDate(1800, 3, 14).
    if (year.empty()) year = "1800";  // a birthday shown without its year
    const std::string month = GetJSONText(birth, "month"), day = GetJSONText(birth, "day");
    P->BirthDate = !day.empty() && !month.empty()
                       ? EncodeDate(StrToInt(year), StrToInt(month), StrToInt(day))
                       : TDateTime(0);
  }
  // The language's name sits in a nested "language" object, and the skill's name in a nested
  // "skill" object below.
  ReadList(O, "languages", P->Languages(), [](TLinkedInLanguage* L, const TJSONObject* I) {
    L->ID = GetJSONText(I, "id");
    L->LanguageName = GetJSONText(GetJSONObjectMember(I, "language"), "name");
  });
  ReadList(O, "skills", P->Skills(), [](TLinkedInSkill* S, const TJSONObject* I) {
    S->ID = GetJSONText(I, "id");
    S->SkillName = GetJSONText(GetJSONObjectMember(I, "skill"), "name");
  });
  ReadList(O, "positions", P->Positions(), ReadPosition);
  // The share's fields are overwritten only when "currentShare" exists. Author and content are
  // each read only when present, so missing parts keep older values.
  if (const TJSONObject* share = GetJSONObjectMember(O, "currentShare")) {
    TLinkedInShare* S = P->CurrentShare();
    S->ID = GetJSONText(share, "id");
    S->Comment = GetJSONText(share, "comment");
    ReadTimestamp(share, "timestamp", S->TimeStamp);
    if (const TJSONObject* author = GetJSONObjectMember(share, "author")) {
      S->Author()->ID = GetJSONText(author, "id");
      S->Author()->FirstName = GetJSONText(author, "firstName");
      S->Author()->LastName = GetJSONText(author, "lastName");
    }
    if (const TJSONObject* content = GetJSONObjectMember(share, "content")) {
      S->Description = GetJSONText(content, "description");
      S->Title = GetJSONText(content, "title");
      S->URL = GetJSONText(content, "submittedUrl");
    }
  }
  // ReadFollowing clears the list first, so the old list is dropped whenever "following" is an
  // object.
  if (const TJSONObject* following = GetJSONObjectMember(O, "following"))
    ReadFollowing(following, P->Following());
  ReadList(O, "phoneNumbers", P->PhoneNumbers(), [](TLinkedInPhoneNumber* N, const TJSONObject* I) {
    N->PhoneNumber = GetJSONText(I, "phoneNumber");
    N->PhoneType = PhoneType(GetJSONText(I, "phoneType"));
  });
  ReadList(O, "imAccounts", P->IMAccounts(), [](TLinkedInIMAccount* A, const TJSONObject* I) {
    A->AccountName = GetJSONText(I, "imAccountName");
    ReadIMType(GetJSONText(I, "imAccountType"), A->AccountType);
  });
  ReadList(O, "publications", P->Publications(), [](TLinkedInPublication* B, const TJSONObject* I) {
    B->ID = GetJSONText(I, "id");
    B->PublicationTitle = GetJSONText(I, "title");
    ReadFullDate(I, B->PublicationDate);
  });
  ReadList(O, "patents", P->Patents(), [](TLinkedInPatent* T, const TJSONObject* I) {
    T->ID = GetJSONText(I, "id");
    T->PatentTitle = GetJSONText(I, "title");
    ReadFullDate(I, T->PatentDate);
  });
  ReadList(O, "certifications", P->Certifications(),
           [](TLinkedInCertification* C, const TJSONObject* I) {
             C->ID = GetJSONText(I, "id");
             C->CertificationName = GetJSONText(I, "name");
           });
  ReadList(O, "courses", P->Courses(), [](TLinkedInCourse* C, const TJSONObject* I) {
    C->ID = GetJSONText(I, "id");
    C->CourseName = GetJSONText(I, "name");
    C->Number = GetJSONText(I, "number");
  });
  // Unlike ReadList, this clears the list as soon as "volunteer" is an object. A "volunteer"
  // object without "volunteerExperiences" therefore leaves the list empty.
  if (const TJSONObject* volunteer = GetJSONObjectMember(O, "volunteer")) {
    P->VolunteerExperience()->Clear();
    for (const TJSONObject* I : EachJSONObject(ValuesOf(volunteer, "volunteerExperiences"))) {
      TLinkedInVolunteer* V = P->VolunteerExperience()->Add();
      V->ID = GetJSONText(I, "id");
      V->Role = GetJSONText(I, "role");
      V->Organization = GetJSONText(GetJSONObjectMember(I, "organization"), "name");
    }
  }
  ReadList(O, "jobBookmarks", P->JobBookmarks(), [](TLinkedInJobBookmark* B, const TJSONObject* I) {
    // IsApplied and IsActive keep the new item's defaults when their pairs are absent.
    if (Present(I, "isApplied")) B->IsApplied = GetJSONTrue(I, "isApplied");
    ReadTimestamp(I, "savedTimestamp", B->SavedTimestamp);
    if (const TJSONObject* job = GetJSONObjectMember(I, "job")) {
      B->ID = GetJSONText(job, "id");
      B->Description = GetJSONText(job, "descriptionSnippet");
      if (Present(job, "active")) B->IsActive = GetJSONTrue(job, "active");
      // Only the company's id and name are read here.
      ReadCompany(GetJSONObjectMember(job, "company"), B->Company());
      B->PositionTitle = GetJSONText(GetJSONObjectMember(job, "position"), "title");
    }
  });
  ReadList(O, "groupMemberships", P->Groups(), [](TLinkedInGroup* G, const TJSONObject* I) {
    const TJSONObject* group = GetJSONObjectMember(I, "group");
    G->ID = GetJSONText(group, "id");
    G->GroupName = GetJSONText(group, "name");
    // The membership state is the "code" of a nested object, not a plain text.
    G->MembershipState = GetJSONText(GetJSONObjectMember(I, "membershipState"), "code");
  });
  // Only the recommender's id and names are filled. Its other profile fields and lists stay empty
  // on the new item.
  ReadList(O, "recommendationsReceived", P->Recommendations(),
           [](TLinkedInRecommendation* R, const TJSONObject* I) {
             R->ID = GetJSONText(I, "id");
             R->RecommendationText = GetJSONText(I, "recommendationText");
             R->RecommendationType =
                 GetJSONText(GetJSONObjectMember(I, "recommendationType"), "code");
             const TJSONObject* recommender = GetJSONObjectMember(I, "recommender");
             R->Recommender()->ID = GetJSONText(recommender, "id");
             R->Recommender()->FirstName = GetJSONText(recommender, "firstName");
             R->Recommender()->LastName = GetJSONText(recommender, "lastName");
           });
}

}  // namespace nephora::linkedin
