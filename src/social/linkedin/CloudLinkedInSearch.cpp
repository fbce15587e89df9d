// The searches (a page of ten hits at a time), Share and Activity.

#include "core/base/CloudCountries.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInJson_p.h"
#include "social/linkedin/CloudLinkedInReaders_p.h"

namespace nephora::linkedin {

namespace {

// Hits per page: PagingQuery turns the zero-based Page into an offset with it, and SearchPage uses
// it to tell whether a page lies before the total's end.
constexpr std::int32_t kSearchPageSize = 10;

std::string PagingQuery(std::int32_t Page) {
  // Page 2 gives "?start=20&count=10"; the product is taken in 64 bits, so a large Page cannot
  // overflow before IntToStr.
  return "?start=" + IntToStr(static_cast<std::int64_t>(Page) * kSearchPageSize) +
         "&count=" + IntToStr(kSearchPageSize);
}

// "&Name=" and the encoded value; nothing for an empty value.
void AddFilter(std::string& Query, std::string_view Name, const std::string& Value) {
  // The query already holds PagingQuery's "?", so every filter starts with "&"; only the value is
  // URL-encoded, and the name goes in as given.
  if (!Value.empty()) Query += "&" + std::string(Name) + "=" + URLEncode(Value);
}

std::string CountryFilter(TISO3166Country Country) {
  // Lowercases the country's ISO 3166 identifier, the form in which the search filters put it into
  // the query.
  return LowerCase(GetISO3166CountryID(Country));
}

// The "_total" of a search's own object of the reply ("people", "companies", "jobs");
// nullptr when it is no number.
const TJSONNumber* HitsTotal(const TJSONObject* Reply, std::string_view Name) {
  // The dynamic_cast gives nullptr for a "_total" of any other JSON type.
  return dynamic_cast<const TJSONNumber*>(
      GetJSONMember(GetJSONObjectMember(Reply, Name), "_total"));
}

// The hits of a search reply (the object Name): Results refilled, whole, with one result per
// object element of its "values" when it has that array, and its "_total" into ResultCount
// when that is a number.
template <class L, class F>
void ReadHits(const TSecretMasker& Client, const TJSONObject* Reply, std::string_view Name,
              L* Results, std::int32_t& ResultCount, F&& Fill) {
  const TJSONObject* hits = GetJSONObjectMember(Reply, Name);
  // When the reply has no "values" array, Results keeps its previous items and only ResultCount
  // can change.
  if (const TJSONArray* values = GetJSONArrayMember(hits, "values"))
    FillWhole(Client, *Results, [&] {
      for (const TJSONObject* item : EachJSONObject(values)) Fill(Results->Add(), item);
    });
  // ResultCount is left as the caller passed it when "_total" is missing or not a number.
  if (const TJSONNumber* total = HitsTotal(Reply, Name)) ResultCount = total->AsInt();
}

}  // namespace

TRpcReply TWexCustomLinkedIn::SearchPage(const std::string& Query, std::string_view Hits,
                                         std::int32_t Page) {
  TRpcReply reply = SendListingItem(Rpc(IsLinkedInListError), TRpcRequest("GET", ApiUrl(Query)));
  // Every page of hits carries the search's object with its "_total". The service leaves
  // "values" out of a page without hits, which a page before the total's end cannot be.
  const TJSONNumber* total = HitsTotal(reply.Object(), Hits);
  // A reply without a numeric total in the search's own object is not a search result and is
  // rejected.
  if (total == nullptr) RaiseNotAListing(reply);
  // With a total of 25, page 2 starts at hit 20, so a missing "values" raises; page 3 starts at
  // 30, beyond the total, and is accepted as an empty page.
  if (ListingItems(reply, GetJSONObjectMember(reply.Object(), Hits), "values", laNoItems) ==
          nullptr &&
      total->AsInt64() > std::int64_t{Page} * kSearchPageSize)
    RaiseNotAListing(reply);
  return reply;
}

TPeopleResults* TWexCustomLinkedIn::SearchPeople(const TPeopleSearchParam& SP,
                                                 std::int32_t& ResultCount, std::int32_t Page) {
  std::string query = "people-search" + PagingQuery(Page);
  AddFilter(query, "keywords", SP.Keywords);
  AddFilter(query, "first-name", SP.FirstName);
  AddFilter(query, "last-name", SP.LastName);
  AddFilter(query, "company-name", SP.CompanyName);
  // The country goes through AddFilter, which drops it when CountryFilter yields an empty value.
  AddFilter(query, "country-code", CountryFilter(SP.CountryCode));
  const TRpcReply reply = SearchPage(query, "people", Page);
  // Results land in the client's own FPeopleResults, which is also returned, so a later search
  // changes what an earlier call's pointer shows.
  internal::ReadPeopleResults(*this, reply.Object(), FPeopleResults.get(), ResultCount);
  return FPeopleResults.get();
}

void internal::ReadPeopleResults(const TSecretMasker& Client, const TJSONObject* Reply,
                                 TPeopleResults* Results, std::int32_t& ResultCount) {
  // Each hit's "id", "firstName" and "lastName" are copied straight into the new result's fields.
  ReadHits(Client, Reply, "people", Results, ResultCount,
           [](TPeopleResult* R, const TJSONObject* O) {
             R->ID = GetJSONText(O, "id");
             R->FirstName = GetJSONText(O, "firstName");
             R->LastName = GetJSONText(O, "lastName");
           });
}

TCompanyResults* TWexCustomLinkedIn::SearchCompany(const TCompanySearchParam& SP,
                                                   std::int32_t& ResultCount, std::int32_t Page) {
  std::string query = "company-search" + PagingQuery(Page);
  AddFilter(query, "keywords", SP.Keywords);
  // Both filters use the name "facet": IndustryCode 4 adds one with the value "industry,4", and a
  // country adds a second with "location," plus the lowercased code; icNone adds none.
  if (SP.IndustryCode > 0) AddFilter(query, "facet", "industry," + IntToStr(SP.IndustryCode));
  if (SP.CountryCode != icNone)
    AddFilter(query, "facet", "location," + CountryFilter(SP.CountryCode));
  const TRpcReply reply = SearchPage(query, "companies", Page);
  internal::ReadCompanyResults(*this, reply.Object(), FCompanyResults.get(), ResultCount);
  return FCompanyResults.get();
}

void internal::ReadCompanyResults(const TSecretMasker& Client, const TJSONObject* Reply,
                                  TCompanyResults* Results, std::int32_t& ResultCount) {
  ReadHits(Client, Reply, "companies", Results, ResultCount,
           [](TCompanyResult* R, const TJSONObject* O) {
             R->ID = GetJSONText(O, "id");
             R->CompanyName = GetJSONText(O, "name");
           });
}

TJobResults* TWexCustomLinkedIn::SearchJob(const TJobSearchParam& SP, std::int32_t& ResultCount,
                                           std::int32_t Page) {
  // The field selector asks for the job fields that ReadJobResults reads.
  std::string query =
      "job-search:(jobs:(id,company,position,job-poster,description-snippet,"
      "location-description))" +
      PagingQuery(Page);
  AddFilter(query, "keywords", SP.Keywords);
  AddFilter(query, "job-title", SP.JobTitle);
  AddFilter(query, "company-name", SP.CompanyName);
  AddFilter(query, "country-code", CountryFilter(SP.CountryCode));
  const TRpcReply reply = SearchPage(query, "jobs", Page);
  internal::ReadJobResults(*this, reply.Object(), FJobResults.get(), ResultCount);
  return FJobResults.get();
}

void internal::ReadJobResults(const TSecretMasker& Client, const TJSONObject* Reply,
                              TJobResults* Results, std::int32_t& ResultCount) {
  ReadHits(Client, Reply, "jobs", Results, ResultCount, [](TJobResult* R, const TJSONObject* O) {
    R->ID = GetJSONText(O, "id");
    R->Description = GetJSONText(O, "descriptionSnippet");
    R->Location = GetJSONText(O, "locationDescription");
    // The title sits in the nested "position" object, not in the hit itself.
    R->Position = GetJSONText(GetJSONObjectMember(O, "position"), "title");
    // Fills the company owned by this result from the hit's "company" object.
    ReadCompany(GetJSONObjectMember(O, "company"), R->Company());
  });
}

bool TWexCustomLinkedIn::Share(const std::string& Title, const std::string& Msg,
                               const std::string& Hyperlink, const std::string& ImageLink,
                               const std::string& Comment) {
  // Each text passes through XMLCData before going into its element, and the share is posted with
  // the visibility code "anyone".
  const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><share><comment>" +
                           XMLCData(Comment) + "</comment><content><title>" + XMLCData(Title) +
                           "</title><description>" + XMLCData(Msg) +
                           "</description><submitted-url>" + XMLCData(Hyperlink) +
                           "</submitted-url><submitted-image-url>" + XMLCData(ImageLink) +
                           "</submitted-image-url></content><visibility><code>anyone</code>"
                           "</visibility></share>";
  // Returns ApiPostXml's result for posting the body to people/~/shares.
  return ApiPostXml("people/~/shares", body);
}

bool TWexCustomLinkedIn::Share(const std::string& Title, const std::string& Msg,
                               const std::string& Hyperlink, const std::string& ImageLink) {
  // The same share, with an empty comment element.
  return Share(Title, Msg, Hyperlink, ImageLink, std::string());
}

bool TWexCustomLinkedIn::Activity(const std::string& Msg) {
  // The message is posted as linkedin-html content in an activity marked with the locale en_US.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><activity "
      "locale=\"en_US\"><content-type>linkedin-html</content-type><body>" +
      XMLCData(Msg) + "</body></activity>";
  return ApiPostXml("people/~/person-activities", body);
}

}  // namespace nephora::linkedin
