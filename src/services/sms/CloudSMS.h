#pragma once
// The SMS gateways: BulkSMS, Esendex, TelAPI and Twilio send one text message to one phone
// number each. The credentials are the core's application settings: App.Key (the account or
// user name), App.Secret (the password or token) and App.Name (the sender, or the Esendex
// account reference). No sign-in.

#include <string>
#include <string_view>

#include "core/base/CloudBase.h"

namespace nephora {
class TStrings;
struct TRpcReply;
struct TRpcRequest;
}  // namespace nephora

namespace nephora::sms {

/// The character set an Esendex message is sent in ("Auto", "Unicode", "GSM").
enum TCloudCharacterSet { csAuto, csUnicode, csGSM };

namespace internal {
/// The text as the BulkSMS gateway takes it: the GSM 03.38 extension characters (form feed,
/// "^", "{", "}", "\", "[", "~", "]", "|", the euro sign) and the Greek capitals as "»" and a
/// code character, the characters the gateway's alphabet shares with ISO-8859-1 as they are.
/// Every character of the result lies in ISO-8859-1. Raises Exception "Unsupported GSM
/// charcter in text!" for any other character (a tab, "`", other letters and scripts).
std::string GSMText(std::string_view Text);
/// The text's characters as ISO-8859-1 bytes; one beyond that range becomes "?".
std::string Latin1Bytes(std::string_view Text);
}  // namespace internal

/// The base of the SMS gateways: SendSMS and the text of its last outcome.
class TCloudBaseSMS : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TCloudBaseSMS"; }

  /// "HTTP result ", the status, ":" and the reply body (for the statuses whose body the
  /// core's POST reads: 200, 201, 400 to 403), as the last SendSMS left it; a transport
  /// failure leaves it. Hides the core's numeric LastError (TCloudBase::LastError).
  const std::string& LastError() const noexcept { return FLastError; }

  /// Sends Body to PhoneNr (in the gateway's own format, passed on as it is); true when the
  /// gateway accepted it. Raises EAbstractError here; each gateway sends. Transport failures
  /// raise.
  virtual bool SendSMS(const std::string& PhoneNr, const std::string& Body);

 protected:
  /// Sends Request to the gateway, sets LastError from the reply and answers true unless the
  /// gateway's rule IsError calls the reply an error.
  bool Dispatch(TRpcRequest Request, bool (*IsError)(const TRpcReply&));

 private:
  std::string FLastError;
};

/// BulkSMS: a form of "message", "msisdn", "password" and "username" (sorted; an empty
/// value left out), each value ISO-8859-1 bytes form-encoded, the message after the GSM
/// mapping. Accepts only 200.
class TWexBulkSMS : public TCloudBaseSMS {
 public:
  using TCloudBaseSMS::TCloudBaseSMS;
  std::string ClassName() const override { return "TWexBulkSMS"; }

  /// The gateway's root: scheme and host, no trailing "/".
  std::string GatewayBase = "https://bulksms.vsms.net";

  /// Raises "Unsupported GSM charcter in text!" before anything is sent for a character the
  /// gateway's alphabet lacks.
  bool SendSMS(const std::string& PhoneNr, const std::string& Body) override;

  /// The name=value lines of List joined by Delimiter as the core's EncodeParams joins them,
  /// but each value first turned into ISO-8859-1 bytes (the gateway's 8-bit text).
  static std::string SMSEncodeParams(const TStrings& List, std::string_view Delimiter, bool Quoted,
                                     bool FormEncode);
};

/// Esendex: an XML document with the account reference (App.Name), the number and the body
/// (in CDATA sections), with Basic credentials. Accepts only 200.
class TWexEsendex : public TCloudBaseSMS {
 public:
  using TCloudBaseSMS::TCloudBaseSMS;
  std::string ClassName() const override { return "TWexEsendex"; }

  std::string GatewayBase = "https://api.esendex.com";
  TCloudCharacterSet CharacterSet = csUnicode;

  bool SendSMS(const std::string& PhoneNr, const std::string& Body) override;
  /// The document SendSMS sends.
  std::string MessageDocument(const std::string& PhoneNr, const std::string& Body) const;
};

/// TelAPI: a form of "Body", "From" (App.Name) and "To" with Basic credentials, to the
/// account (App.Key, an encoded path segment). Accepts only 200.
class TWexTelApi : public TCloudBaseSMS {
 public:
  using TCloudBaseSMS::TCloudBaseSMS;
  std::string ClassName() const override { return "TWexTelApi"; }

  std::string GatewayBase = "https://api.telapi.com";

  bool SendSMS(const std::string& PhoneNr, const std::string& Body) override;
};

/// Twilio: a form of "Body", "From" (App.Name) and "To" with Basic credentials, to the
/// account (App.Key, an encoded path segment). Accepts 200 and 201.
class TWexTwilio : public TCloudBaseSMS {
 public:
  using TCloudBaseSMS::TCloudBaseSMS;
  std::string ClassName() const override { return "TWexTwilio"; }

  std::string GatewayBase = "https://api.twilio.com";

  bool SendSMS(const std::string& PhoneNr, const std::string& Body) override;
};

}  // namespace nephora::sms
