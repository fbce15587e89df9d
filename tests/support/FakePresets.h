#pragma once
// Fake-service presets per service: the host names a service's component talks to (routed to
// the fake and named in its test-CA certificate), the routes of its operations and the folder
// of its conversation scripts under tests/data.

#include <string>
#include <vector>

#include "support/FakeService.h"

namespace nephora::test {

/// Dropbox: the API host (remote-procedure calls) and the content host (uploads, downloads).
struct DropBoxPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.dropboxapi.com", "content.dropboxapi.com"}, true};
  }
  static constexpr const char* ListFolder = "/2/files/list_folder";
  static constexpr const char* ListFolderContinue = "/2/files/list_folder/continue";
  static constexpr const char* CreateFolder = "/2/files/create_folder";
  static constexpr const char* Delete = "/2/files/delete";
  static constexpr const char* Upload = "/2/files/upload";
  static constexpr const char* Download = "/2/files/download";
  /// A conversation script of tests/data/dropbox/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/dropbox/" + Name;
  }
};

/// Flickr: the API host (REST methods), the upload host and the web host (OAuth legs, logout).
struct FlickrPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.flickr.com", "up.flickr.com", "www.flickr.com"}, true};
  }
  static constexpr const char* Rest = "/services/rest";
  static constexpr const char* RequestToken = "/services/oauth/request_token";
  static constexpr const char* AccessToken = "/services/oauth/access_token";
  static constexpr const char* Authorize = "/services/oauth/authorize";
  static constexpr const char* Logout = "/logout.gne";
  /// A conversation script of tests/data/flickr/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/flickr/" + Name;
  }
};

/// Facebook: the Graph API host (operations, the code exchange) and the web host (logout).
struct FacebookPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"graph.facebook.com", "www.facebook.com"}, true};
  }
  static constexpr const char* Me = "/me";
  static constexpr const char* TokenExchange = "/oauth/access_token";
  static constexpr const char* Logout = "/logout.php";
  /// A conversation script of tests/data/facebook/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/facebook/" + Name;
  }
};

/// LinkedIn: the API host (profiles, connections, the OAuth 1.0a access-token leg).
struct LinkedInPreset {
  static FakeService::Options Options() { return FakeService::Options{{"api.linkedin.com"}, true}; }
  static constexpr const char* Connections = "/v1/people/~/connections";
  static constexpr const char* AccessToken = "/uas/oauth/accessToken";
  /// The account host of the OAuth 2.0 sign-in, and its token address.
  static constexpr const char* AccountHost = "www.linkedin.com";
  static constexpr const char* OAuth2Token = "/uas/oauth2/accessToken";
  static constexpr const char* PeopleSearch = "/v1/people-search";
  static constexpr const char* CompanySearch = "/v1/company-search";
  static constexpr const char* JobSearch =
      "/v1/job-search:(jobs:(id,company,position,job-poster,description-snippet,"
      "location-description))";
  static constexpr const char* Shares = "/v1/people/~/shares";
  static constexpr const char* Activities = "/v1/people/~/person-activities";
  /// A file of tests/data/linkedin/.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/linkedin/" + Name;
  }
};

/// HiDrive: the API host and the host of the token endpoint.
struct HiDrivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.hidrive.strato.com", "my.hidrive.com"}, true};
  }
  static constexpr const char* Dir = "/2.1/dir";
  static constexpr const char* File = "/2.1/file";
  static constexpr const char* Features = "/2.1/features";
  static constexpr const char* ShareLink = "/2.1/sharelink";
  static constexpr const char* UserMe = "/2.1/user/me";
  static constexpr const char* Token = "/oauth2/token";
  /// The field list every directory request ends with.
  static constexpr const char* Fields =
      "&fields=ctime,has_dirs,id,size,members,members.ctime,members.has_dirs,members.id,"
      "members.mime_type,members.mtime,members.name,members.path,members.readable,"
      "members.rshare,members.type,members.writable,mtime,path,readable,rshare,"
      "type,writable,zone,zone.available,zone.quota,zone.used,members.size";
  /// A conversation script of tests/data/hidrive/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/hidrive/" + Name;
  }
};

/// OpenStack Swift: one storage host serving the account and its containers.
struct OpenStackPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"storage.swift.test"}, true};
  }
  /// The account path of the storage address, and the container the tests use.
  static constexpr const char* Account = "/v1/AUTH_test";
  static constexpr const char* Container = "docs";
  /// A conversation script of tests/data/openstack/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/openstack/" + Name;
  }
};

/// The Microsoft Live account base: the account host (consent, tokens, logout) and the REST
/// API host.
struct LivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"login.live.com", "apis.live.net"}, true};
  }
  static constexpr const char* Token = "/oauth20_token.srf";
  static constexpr const char* Logout = "/oauth20_logout.srf";
  static constexpr const char* Me = "/v5.0/me";
};

/// Live Calendar: the hosts of the Live account base; the REST API's paths start with Api.
struct LiveCalendarPreset {
  static FakeService::Options Options() { return LivePreset::Options(); }
  static constexpr const char* Api = "/v5.0/";
  /// A fixture of tests/data/livecalendar/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/livecalendar/" + Name;
  }
};

/// Live Contacts: the hosts of the Live account base; the REST API's paths start with Api.
struct LiveContactsPreset {
  static FakeService::Options Options() { return LivePreset::Options(); }
  static constexpr const char* Api = "/v5.0/";
  /// A fixture of tests/data/livecontacts/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/livecontacts/" + Name;
  }
};

/// The Outlook account base: the identity host (tokens), the REST API host and the
/// Microsoft account host (logout).
struct OutlookPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"login.microsoftonline.com", "outlook.office.com", "login.live.com"}, true};
  }
  static constexpr const char* Token = "/common/oauth2/v2.0/token";
  static constexpr const char* Logout = "/oauth20_logout.srf";
  static constexpr const char* Me = "/api/v2.0/me";
};

/// OneDrive: the API host, the Microsoft account host (tokens, logout) and a content host
/// that downloads are redirected to.
struct OneDrivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.onedrive.com", "login.live.com", "files.onedrive.test"},
                                true};
  }
  static constexpr const char* Items = "/v1.0/drive/items/";
  static constexpr const char* Token = "/oauth20_token.srf";
  /// A conversation script of tests/data/onedrive/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/onedrive/" + Name;
  }
};

/// Google Drive: the Google API host (Drive, user info, token info), the accounts host (token
/// refresh, logout) and a content host that download addresses redirect to.
struct GDrivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"www.googleapis.com", "accounts.google.com", "doc-0s.googleusercontent.com"}, true};
  }
  static constexpr const char* Files = "/drive/v2/files";
  static constexpr const char* About = "/drive/v2/about";
  static constexpr const char* Token = "/o/oauth2/token";
  /// A conversation script of tests/data/gdrive/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gdrive/" + Name;
  }
};

/// Twitter: the API host (operations and the OAuth 1.0a legs) and the media upload host.
struct TwitterPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.twitter.com", "upload.twitter.com"}, true};
  }
  static constexpr const char* RequestToken = "/oauth/request_token";
  static constexpr const char* AccessToken = "/oauth/access_token";
  static constexpr const char* VerifyCredentials = "/1.1/account/verify_credentials.json";
  static constexpr const char* RateLimitStatus = "/1.1/application/rate_limit_status.json";
  static constexpr const char* MediaUpload = "/1.1/media/upload.json";
  /// A conversation script of tests/data/twitter/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/twitter/" + Name;
  }
};

/// Box: the API host (operations, consent page and code exchange), the upload host and the
/// web host (token refresh).
struct BoxPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.box.com", "upload.box.com", "www.box.com"}, true};
  }
  static constexpr const char* Api = "/2.0/";
  static constexpr const char* Upload = "/api/2.0/files/content";
  static constexpr const char* Token = "/oauth2/token";
  static constexpr const char* Refresh = "/api/oauth2/token";
  /// A conversation script of tests/data/box/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/box/" + Name;
  }
};

}  // namespace nephora::test

namespace nephora::test {

/// Hubic: the API host (account credentials and links, consent, tokens) and the Swift host
/// that the credentials' "endpoint" points at (served by OpenStackFake).
struct HubicPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.hubic.com", "storage.swift.test"}, true};
  }
  static constexpr const char* Credentials = "/1.0/account/credentials";
  static constexpr const char* Links = "/1.0/account/links";
  static constexpr const char* Token = "/oauth/token";
  /// The account path of the Swift address and the container Hubic uses.
  static constexpr const char* Account = "/v1/AUTH_hubic";
  static constexpr const char* Container = "default";
};

/// Amazon Cloud Drive: the API host (endpoint discovery), the token host, and the metadata
/// and content hosts that the discovered endpoints name.
/// Dropbox Datastore: the API host (datastores, account information, token exchange) and
/// the site that serves the authorize page.
struct DropBoxDataStorePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.dropbox.com", "www.dropbox.com"}, true};
  }
  static constexpr const char* Api = "/1/datastores/";
  static constexpr const char* AccountInfo = "/1/account/info";
  static constexpr const char* Token = "/1/oauth2/token";
  /// A fixture or script of tests/data/dropboxdatastore/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/dropboxdatastore/" + Name;
  }
};

struct AmazonPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"drive.amazonaws.com", "api.amazon.com", "cdws.amazon.test", "content.amazon.test"}, true};
  }
  static constexpr const char* Endpoint = "/drive/v1/account/endpoint";
  static constexpr const char* Token = "/auth/o2/token";
  static constexpr const char* MetadataUrl = "https://cdws.amazon.test/";
  static constexpr const char* ContentUrl = "https://content.amazon.test/";
  static constexpr const char* Upload = "/cdproxy/nodes?suppress=deduplication";
  /// A conversation script of tests/data/amazon/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/amazon/" + Name;
  }
};

/// Yandex Disk: the API host, the OAuth host (token endpoint, verification page) and a
/// transfer host that the upload and download addresses ("href") point to.
struct YandexPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"cloud-api.yandex.net", "oauth.yandex.ru", "transfer.yandex.test"},
                                true};
  }
  static constexpr const char* Resources = "/v1/disk/resources";
  static constexpr const char* Upload = "/v1/disk/resources/upload";
  static constexpr const char* Download = "/v1/disk/resources/download";
  static constexpr const char* Publish = "/v1/disk/resources/publish";
  static constexpr const char* Disk = "/v1/disk";
  static constexpr const char* Token = "/token";
  /// A conversation script of tests/data/yandex/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/yandex/" + Name;
  }
};

/// CalDAV: the hosted calendar services (Yahoo, iCloud and an iCloud partition host) and two
/// hosts of a standard server (its own and the one its home set may move to).
struct CalDavPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"dav.fake.test", "p07-caldav.fake.test", "caldav.calendar.yahoo.com", "caldav.icloud.com",
         "p07-caldav.icloud.com"},
        true};
  }
  /// The conversation of tests/data/caldav-<Case>/, for FakeService::Play.
  static std::string Script(const std::string& Case) {
    return std::string(NEPHORA_TEST_DATA) + "/caldav-" + Case + "/conversation.txt";
  }
};

/// CardDAV: the hosted contact services (Yahoo, iCloud and an iCloud partition host) and the
/// host of a standard server, which tests also reach on port 8443 (FakeService::Route).
struct CardDavPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"dav.fake.test", "carddav.address.yahoo.com",
                                 "contacts.icloud.com", "p42-contacts.icloud.com"},
                                true};
  }
  /// The conversation of tests/data/carddav-<Case>/, for FakeService::Play.
  static std::string Script(const std::string& Case) {
    return std::string(NEPHORA_TEST_DATA) + "/carddav-" + Case + "/conversation.txt";
  }
};

/// Gmail: the Google API host (labels, messages, the upload of a message, user info).
struct GMailPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com"}, true};
  }
  static constexpr const char* Labels = "/gmail/v1/users/me/labels";
  static constexpr const char* Messages = "/gmail/v1/users/me/messages";
  static constexpr const char* Send = "/upload/gmail/v1/users/me/messages/send";
  static constexpr const char* UserInfo = "/oauth2/v1/userinfo";
  /// A file of tests/data/gmail/.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gmail/" + Name;
  }
};

/// Instagram: the API host (reads, writes, the sign-in's token endpoint), the web host (the
/// logout page) and a picture host (downloads).
struct InstagramPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"api.instagram.com", "www.instagram.com", "scontent.cdninstagram.com"}, true};
  }
  static constexpr const char* Token = "/oauth/access_token";
  static constexpr const char* Logout = "/accounts/logout/";
  /// A file of tests/data/instagram/.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/instagram/" + Name;
  }
};

/// FourSquare: the API host (queries, check-in) and the sign-in host (the token address).
struct FourSquarePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.foursquare.com", "foursquare.com"}, true};
  }
  static constexpr const char* Token = "/oauth2/access_token";
};

/// YouTube: the Google API host (the Data API and its upload path).
struct YouTubePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com"}, true};
  }
  static constexpr const char* Search = "/youtube/v3/search";
  static constexpr const char* Videos = "/youtube/v3/videos";
  static constexpr const char* GetRating = "/youtube/v3/videos/getRating";
  static constexpr const char* Rate = "/youtube/v3/videos/rate";
  static constexpr const char* Upload = "/upload/youtube/v3/videos";
};

/// Google Calendar: the Google API host (calendars, events, colours, the token test and the
/// token information) and the accounts host (token refresh).
struct GCalendarPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com", "accounts.google.com"}, true};
  }
  static constexpr const char* Settings = "/calendar/v3/users/me/settings";
  static constexpr const char* CalendarList = "/calendar/v3/users/me/calendarList";
  static constexpr const char* Calendars = "/calendar/v3/calendars/";
  static constexpr const char* Colors = "/calendar/v3/colors";
  static constexpr const char* TokenInfo = "/oauth2/v1/tokeninfo";
  /// A conversation script of tests/data/gcalendar/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gcalendar/" + Name;
  }
};

/// Google Contacts: the feeds host (contacts, groups, photos), the Google API host (token
/// information) and the accounts host (token refresh).
struct GContactsPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.google.com", "www.googleapis.com", "accounts.google.com"},
                                true};
  }
  static constexpr const char* Contacts = "/m8/feeds/contacts/default/full";
  static constexpr const char* Groups = "/m8/feeds/groups/default/full";
  static constexpr const char* Photos = "/m8/feeds/photos/media/default/";
  static constexpr const char* TokenInfo = "/oauth2/v1/tokeninfo";
  /// A file of tests/data/gcontacts/, for FakeService::Play or to read.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gcontacts/" + Name;
  }
};

/// Google Tasks: the Google API host (task lists and tasks).
struct GTasksPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com"}, true};
  }
  static constexpr const char* Lists = "/tasks/v1/users/@me/lists";
  static constexpr const char* Tasks = "/tasks/v1/lists/";
  /// A conversation script of tests/data/gtasks/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gtasks/" + Name;
  }
};

/// Google Analytics: the Google API host (core and realtime reports, the token test).
struct GAnalyticsPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com"}, true};
  }
  static constexpr const char* Data = "/analytics/v3/data/";
};

/// Google Places: the Maps API host (searches, details, completions).
struct GPlacesPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"maps.googleapis.com"}, true};
  }
  static constexpr const char* Nearby = "/maps/api/place/nearbysearch/json";
  static constexpr const char* Text = "/maps/api/place/textsearch/json";
  static constexpr const char* Details = "/maps/api/place/details/json";
  static constexpr const char* Autocomplete = "/maps/api/place/queryautocomplete/json";
};

/// Google Sheets: the Google API host (the Drive file list, the token test, the creation of a
/// spreadsheet and its upload) and the Sheets API host (metadata, values, batch updates).
struct GSheetsPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com", "sheets.googleapis.com"}, true};
  }
  static constexpr const char* Files = "/drive/v3/files";
  static constexpr const char* About = "/drive/v2/about/";
  static constexpr const char* Create = "/drive/v2/files/";
  static constexpr const char* Upload = "/upload/drive/v2/files/";
  static constexpr const char* Spreadsheets = "/v4/spreadsheets/";
  /// A conversation script of tests/data/gsheets/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gsheets/" + Name;
  }
};

/// Outlook Calendar: the hosts of the Outlook account base; the REST API's paths start with
/// Api.
struct OutlookCalendarPreset {
  static FakeService::Options Options() { return OutlookPreset::Options(); }
  static constexpr const char* Api = "/api/v2.0/";
  /// A fixture or script of tests/data/outlookcalendar/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/outlookcalendar/" + Name;
  }
};

/// Outlook Mail: the hosts of the Outlook account base; the REST API's paths start with Api.
struct OutlookMailPreset {
  static FakeService::Options Options() { return OutlookPreset::Options(); }
  static constexpr const char* Api = "/api/v2.0/";
  /// A fixture or script of tests/data/outlookmail/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/outlookmail/" + Name;
  }
};

/// Outlook Contacts: the hosts of the Outlook account base; the REST API's paths start with
/// Api.
struct OutlookContactsPreset {
  static FakeService::Options Options() { return OutlookPreset::Options(); }
  static constexpr const char* Api = "/api/v2.0/";
  /// A fixture or script of tests/data/outlookcontacts/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/outlookcontacts/" + Name;
  }
};

/// Trello: the API host (every operation) and the main host (the sign-in's token legs).
struct TrelloPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.trello.com", "trello.com"}, true};
  }
  static constexpr const char* RequestToken = "/1/OAuthGetRequestToken";
  static constexpr const char* AccessToken = "/1/OAuthGetAccessToken";
  /// A conversation script of tests/data/trello/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/trello/" + Name;
  }
};

/// Google Photos: the Photos Library host (albums, uploads, media items), the Google API host
/// (token information) and the content host that photo addresses name.
struct GooglePhotosPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"photoslibrary.googleapis.com", "www.googleapis.com", "lh3.googleusercontent.com"}, true};
  }
  static constexpr const char* Albums = "/v1/albums";
  static constexpr const char* Uploads = "/v1/uploads";
  static constexpr const char* BatchCreate = "/v1/mediaItems:batchCreate";
  static constexpr const char* Search = "/v1/mediaItems:search";
  static constexpr const char* TokenInfo = "/oauth2/v1/tokeninfo";
  /// A conversation script of tests/data/googlephotos/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/googlephotos/" + Name;
  }
};

/// Picasa: the web-albums host (feeds, entries, uploads), the Google API host (token
/// information) and the content host that photo addresses name.
struct PicasaPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"picasaweb.google.com", "www.googleapis.com", "lh3.googleusercontent.com"}, true};
  }
  static constexpr const char* UserFeed = "/data/feed/api/user/";
  static constexpr const char* Entry = "/data/entry/api/user/default/albumid/";
  static constexpr const char* Search = "/data/feed/api/all";
  static constexpr const char* TokenInfo = "/oauth2/v1/tokeninfo";
  /// A conversation script or fixture of tests/data/picasa/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/picasa/" + Name;
  }
};

/// Tabulo: the API host (the client's default BaseURL), its schema routes and the folder of
/// its scripts and fixtures.
struct TabuloPreset {
  static FakeService::Options Options() { return FakeService::Options{{"api.tabulo.io"}, true}; }
  static constexpr const char* UsersMe = "/v2/users/me";
  static constexpr const char* Table = "/v2/schema/table";
  static constexpr const char* Field = "/v2/schema/table/field";
  static constexpr const char* Settings = "/v2/schema/table/metadata";
  static constexpr const char* User = "/v2/user";
  static constexpr const char* Users = "/v2/users";
  static constexpr const char* Share = "/v2/schema/share/table";
  /// The sign-in's code exchange (on BaseURL's host, outside the API version).
  static constexpr const char* Token = "/oauth/token";
  /// A conversation script or fixture of tests/data/tabulo/.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/tabulo/" + Name;
  }
};

/// Imgur: the API host (uploads, the sign-in's consent page and token endpoint).
struct ImgurPreset {
  static FakeService::Options Options() { return FakeService::Options{{"api.imgur.com"}, true}; }
  static constexpr const char* Upload = "/3/image";
  static constexpr const char* Token = "/oauth2/token";
};

/// Cloudinary: the API host (uploads to "/v1_1/<cloud name>/image/upload").
struct CloudinaryPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.cloudinary.com"}, true};
  }
};

/// Weather: the API host (conditions and forecasts; the key is a path segment) and the
/// location autocomplete host; reply fixtures in tests/data/weather/.
struct WeatherPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.wunderground.com", "autocomplete.wunderground.com"}, true};
  }
  static constexpr const char* Autocomplete = "/aq";
  /// A fixture of tests/data/weather/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/weather/" + Name;
  }
};

/// URL shortener: the API host.
struct URLShortenerPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"www.googleapis.com"}, true};
  }
  static constexpr const char* Shorten = "/urlshortener/v1/url";
};

/// Push notifications: the API host.
struct PushOverPreset {
  static FakeService::Options Options() { return FakeService::Options{{"api.pushover.net"}, true}; }
  static constexpr const char* Messages = "/1/messages.json";
};

/// SMS gateways: the hosts of BulkSMS, Esendex, TelAPI and Twilio, each with its send path
/// (TelAPI's and Twilio's below "/Accounts/<key>").
struct SMSPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"bulksms.vsms.net", "api.esendex.com", "api.telapi.com", "api.twilio.com"}, true};
  }
  static constexpr const char* BulkSMS = "/eapi/submission/send_sms/2/2.0";
  static constexpr const char* Esendex = "/v1.0/messagedispatcher";
  /// A file of tests/data/sms/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/sms/" + Name;
  }
};

/// The Google lookup providers: the suggestion and geocoding hosts over plain HTTP (Plain),
/// the place autocomplete host over HTTPS (Secure).
struct GoogleLookupPreset {
  static FakeService::Options Plain() {
    return FakeService::Options{{"www.google.com", "maps.googleapis.com"}, false};
  }
  static FakeService::Options Secure() {
    return FakeService::Options{{"maps.googleapis.com"}, true};
  }
  static constexpr const char* Suggest = "/complete/search";
  static constexpr const char* Places = "/maps/api/place/autocomplete/json";
  static constexpr const char* Geocode = "/maps/api/geocode/json";
};

/// PayPal: the sandbox and live API hosts (token, payment creation and execution).
struct PayPalPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.sandbox.paypal.com", "api.paypal.com"}, true};
  }
  static constexpr const char* Token = "/v1/oauth2/token";
  static constexpr const char* Payments = "/v1/payments/payment";
  /// The execution of the payment ID.
  static std::string Execute(const std::string& ID) {
    return std::string(Payments) + "/" + ID + "/execute/";
  }
};

/// Exceptionless: the API host (login, listings and log posts).
struct ExceptionlessPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.exceptionless.io"}, true};
  }
  static constexpr const char* Login = "/api/v2/auth/login";
  static constexpr const char* Me = "/api/v2/users/me";
  static constexpr const char* Projects = "/api/v2/projects";
  static constexpr const char* Stacks = "/api/v2/stacks";
  static constexpr const char* Events = "/api/v2/events";
};

/// Microsoft text to speech: the token host and the speech host (West Europe).
struct BingSpeechPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"westeurope.api.cognitive.microsoft.com", "westeurope.tts.speech.microsoft.com"}, true};
  }
  static constexpr const char* Token = "/sts/v1.0/issueToken";
  static constexpr const char* Speak = "/cognitiveservices/v1";
};

/// Firebase: two database hosts below the default domain and the Google API host (token
/// information). The JSON tree the databases serve is tests/datastores/firebase/FirebaseFake.
struct FirebasePreset {
  static constexpr const char* Database = "nephora-test";
  static constexpr const char* Host = "nephora-test.firebaseio.com";
  static constexpr const char* OtherHost = "other-db.firebaseio.com";
  static FakeService::Options Options() {
    return FakeService::Options{{Host, OtherHost, "www.googleapis.com"}, true};
  }
  static constexpr const char* TokenInfo = "/oauth2/v1/tokeninfo";
};

/// Pryv: the account host of the user "alice" below the default domain and the
/// registration host of the access requests; checkers in tests/data/pryv/.
struct PryvPreset {
  static constexpr const char* User = "alice";
  static constexpr const char* Host = "alice.pryv.me";
  static constexpr const char* RegistrationHost = "reg.pryv.me";
  static FakeService::Options Options() {
    return FakeService::Options{{Host, RegistrationHost}, true};
  }
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/pryv/" + Name;
  }
};

/// CloudKit: the web-services host; every operation lies below
/// "/database/1/<container>/<environment>/<database>/".
struct CloudKitPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.apple-cloudkit.com"}, true};
  }
  /// The operation paths of the container "iCloud.com.example.Notes" in the development
  /// environment's public database (the client's defaults).
  static constexpr const char* Base = "/database/1/iCloud.com.example.Notes/development/public/";
  /// A fixture of tests/data/cloudkit/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/cloudkit/" + Name;
  }
};

/// IP location: the API host (an address or "check" as the path, the key in the query).
struct IPLocPreset {
  static FakeService::Options Options() { return FakeService::Options{{"api.ipstack.com"}, true}; }
};

/// Barcode images: the image host, over plain HTTP.
struct BarcodePreset {
  static FakeService::Options Options() { return FakeService::Options{{"barcodes4.me"}, false}; }
};

/// File conversion: the API host and the host the converted files are served from.
struct ConvertPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.cloudconvert.com", "host123d1qm.cloudconvert.com"}, true};
  }
  static constexpr const char* Convert = "/convert";
};

/// Google Cloud Datastore: the Datastore API host (queries and commits of a project) and the
/// accounts host (token endpoint, sign-out).
struct GDataStorePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"datastore.googleapis.com", "accounts.google.com"}, true};
  }
  static constexpr const char* Token = "/o/oauth2/token";
  static constexpr const char* Logout = "/logout";
  /// The target of Method (":runQuery", ":commit") of Project, with the key "client id".
  static std::string Target(const std::string& Project, const std::string& Method) {
    return "/v1/projects/" + Project + Method + "?key=client%20id";
  }
  /// A file of tests/data/gdatastore/.
  static std::string Data(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gdatastore/" + Name;
  }
};

/// The cognitive services: the regional hosts (the region name before the default host
/// suffix) and the paths of the analysis, the OCR and the face detection; conversation
/// scripts in tests/data/mscognitive/.
struct CognitivePreset {
  static FakeService::Options Options() {
    std::vector<std::string> hosts;
    for (const char* region :
         {"westus", "westus2", "eastus", "eastus2", "westcentralus", "southcentralus",
          "westeurope", "northeurope", "southeastasia", "eastasia", "australiaeast",
          "brazilsouth", "canadacentral", "centralindia", "uksouth", "japaneast"})
      hosts.push_back(std::string(region) + ".api.cognitive.microsoft.com");
    return FakeService::Options{hosts, true};
  }
  static constexpr const char* Analyze =
      "/vision/v2.0/analyze?visualFeatures=Categories,Tags,Description,Faces,ImageType,Color,"
      "Adult";
  static constexpr const char* OCR = "/vision/v2.0/ocr";
  static constexpr const char* Detect = "/face/v1.0/detect?returnFaceAttributes=emotion";
  /// A file of tests/data/mscognitive/.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/mscognitive/" + Name;
  }
};

}  // namespace nephora::test
