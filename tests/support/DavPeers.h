#pragma once
// Real CalDAV/CardDAV servers on 127.0.0.1 for the calendar and contact tests.
//
// Each peer runs the Debian package's server with /usr/bin/python3 on a free loopback port,
// its configuration and storage in a temporary folder of its own:
// - TRadicalePeer: Radicale over HTTPS with a certificate of the test CA, Basic authentication
//   from an htpasswd file the launcher writes (one user, a random password), each user sees
//   only its own collections. The principal is also the calendar and address-book home.
// - TXandikosPeer: Xandikos over plain HTTP with its default principal "/alice/", calendar
//   "/alice/calendars/calendar/" and address book "/alice/contacts/addressbook/". It checks no
//   credentials (any pass); User() and Password() are still given so clients can send them.
//
// The start is bounded; a missing package or a server that does not answer raises
// std::runtime_error with the reason (so the test fails with it, never hangs). The destructor
// stops the server (SIGTERM, then SIGKILL after 50 ms) and removes the folder; a peer
// whose test program died without running it exits on its own within a second.
//
// The setup operations talk to the server through libcurl directly, not through the library
// under test, as the peer's user. Paths are sent as given (already percent-encoded); a full
// "http(s)://" address is used as it stands. Not thread-safe: one test thread drives a peer.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nephora::test {

/// What a setup request answered.
struct TDavPeerReply {
  int Status = 0;
  std::string Body;
  std::string ETag;         // the "ETag" header, as sent; empty when none
  std::string ContentType;  // the "Content-Type" header; empty when none
};

/// A running CalDAV/CardDAV server; see the file comment.
class TDavPeer {
 public:
  virtual ~TDavPeer();
  TDavPeer(const TDavPeer&) = delete;
  TDavPeer& operator=(const TDavPeer&) = delete;

  /// "Radicale" or "Xandikos", for test names and messages.
  const std::string& Name() const { return FName; }

  /// "https://127.0.0.1:<port>" (Radicale) or "http://127.0.0.1:<port>" (Xandikos), no "/".
  const std::string& BaseURL() const { return FBaseURL; }
  /// BaseURL() followed by Path.
  std::string Url(std::string_view Path) const;
  int Port() const { return FPort; }
  const std::string& User() const { return FUser; }
  const std::string& Password() const { return FPassword; }
  /// The user's principal, e.g. "/alice/".
  const std::string& PrincipalPath() const { return FPrincipalPath; }
  /// Where the user's calendars and address books live (the home-set paths, ending in "/").
  const std::string& CalendarHome() const { return FCalendarHome; }
  const std::string& AddressBookHome() const { return FAddressBookHome; }
  /// The calendar and address book the server made at start ("" when it makes none).
  const std::string& DefaultCalendar() const { return FDefaultCalendar; }
  const std::string& DefaultAddressBook() const { return FDefaultAddressBook; }
  /// The CA file a client must trust for BaseURL(); "" for plain HTTP. Starting an HTTPS peer
  /// also makes the library's HTTP client trust it (SetHttpCAFile), as the other peers do.
  const std::string& CAFile() const { return FCAFile; }

  /// MKCALENDAR with a display name and the supported components ("VEVENT", "VTODO", ...).
  /// Answers the status (201 when made).
  int MakeCalendar(const std::string& Path, const std::string& DisplayName,
                   const std::vector<std::string>& Components = {"VEVENT"});
  /// Extended MKCOL (RFC 5689) of an address book with a display name; answers the status.
  int MakeAddressBook(const std::string& Path, const std::string& DisplayName);
  /// PUT of a body (an iCalendar or vCard text); answers the status. On Radicale a whole
  /// VCALENDAR put onto a calendar's own path replaces the calendar with one item per UID:
  /// the quick way to seed hundreds of events (one PUT each costs more as the calendar grows).
  int Put(const std::string& Path, const std::string& Body, const std::string& ContentType);
  TDavPeerReply Get(const std::string& Path);
  /// DELETE; answers the status.
  int Delete(const std::string& Path);
  /// Any request as the peer's user (PROPFIND, REPORT, PUT with If-Match, ...). Headers are
  /// whole lines ("Depth: 1"). A failure to reach the server raises std::runtime_error.
  TDavPeerReply Send(const std::string& Method, const std::string& Path,
                     const std::string& Body = "", const std::string& ContentType = "",
                     const std::vector<std::string>& Headers = {});

  /// The longest one setup request may take, in milliseconds (30 s): a PUT of thousands of
  /// events needs more.
  long RequestLimitMs = 30000;

  /// Holds the server (SIGSTOP) or lets it go on (SIGCONT): while held, the system still
  /// accepts connections, but nothing is answered, as from a server that hangs. The
  /// destructor lets a held server go on before stopping it.
  void Hold(bool Value);

  /// What the server wrote to its output so far (for failure messages).
  std::string ServerLog() const;
  /// The peer's private temporary folder (configuration, storage, the server's output).
  const std::string& Folder() const;

  struct Process;

 protected:
  TDavPeer();
  /// Starts `/usr/bin/python3` running the server's Module with Args on a free port, and waits
  /// (bounded) until it answers; throws std::runtime_error when it cannot start. Before each
  /// start ConfigText, when given, is written to the file ConfigName in the folder; "{PORT}" in
  /// Args and ConfigText stands for the port tried.
  void Launch(const std::string& Module, const std::vector<std::string>& Args,
              const std::string& ConfigName = "", const std::string& ConfigText = "");
  std::string FName;
  std::string FBaseURL;
  int FPort = 0;
  std::string FUser = "alice";
  std::string FPassword;
  std::string FPrincipalPath = "/alice/";
  std::string FCalendarHome;
  std::string FAddressBookHome;
  std::string FDefaultCalendar;
  std::string FDefaultAddressBook;
  std::string FCAFile;
  std::string FScheme = "http";

 private:
  std::unique_ptr<Process> FProcess;
  bool FHeld = false;
};

/// Radicale over HTTPS with Basic authentication; see the file comment.
class TRadicalePeer : public TDavPeer {
 public:
  /// TrustItsCA false leaves the HTTP client's CA setting alone, for a start on a thread of
  /// its own; whoever hands the peer to a test then sets it.
  explicit TRadicalePeer(bool TrustItsCA = true);
  ~TRadicalePeer() override;
};

/// Xandikos over plain HTTP, no authentication; see the file comment.
class TXandikosPeer : public TDavPeer {
 public:
  TXandikosPeer();
  ~TXandikosPeer() override;
};

std::unique_ptr<TDavPeer> StartRadicale();
std::unique_ptr<TDavPeer> StartXandikos();

/// The two peers by name, for parameterised tests: {"Radicale", StartRadicale}, ...
std::vector<std::pair<std::string, std::unique_ptr<TDavPeer> (*)()>> DavPeerStarters();

}  // namespace nephora::test
