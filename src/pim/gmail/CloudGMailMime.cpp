// The MIME message the Gmail client sends (TWexCustomGMail::BuildRawUpload) and its header
// encoders.

#include <algorithm>
#include <cstring>

#include "core/base/CloudUpload.h"
#include "core/base/CloudUpload_p.h"
#include "pim/gmail/CloudCustomGMail.h"
#include "pim/gmail/CloudGMailMime_p.h"
#include "platform/net/Crypto.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::gmail {

namespace internal {

namespace {

constexpr std::string_view kWordOpen = "=?utf-8?B?";
constexpr std::string_view kWordClose = "?=";
constexpr std::size_t kMaxEncodedWord = 75;

bool IsControl(char ch) {
  return static_cast<unsigned char>(ch) < 32 || ch == 127;
}

bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 128; });
}

// Outside text made fit for a header line: valid UTF-8, each control character a blank.
std::string HeaderSafe(std::string_view Text) {
  std::string out = SanitizeUTF8(Text);
  for (char& ch : out)
    if (IsControl(ch)) ch = ' ';
  return out;
}

// RFC 5322 atom characters.
bool IsAtomChar(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return ch != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", ch) != nullptr;
}

// One header line, folded between the pieces added so that lines stay within the limit
// wherever the pieces allow it.
class TFoldedHeader {
 public:
  explicit TFoldedHeader(std::string_view Name)
      : FText(std::string(Name) + ":"), FLine(FText.size()) {}

  // Piece after one blank, on a continuation line when it would pass the limit.
  void Add(std::string_view Piece) {
    if (!FLineEmpty && FLine + 1 + Piece.size() > kMimeLineLimit) Fold();
    FText += ' ';
    FText += Piece;
    FLine += 1 + Piece.size();
    FLineEmpty = false;
  }

  // UTF-8 text as encoded words, each as long as the line leaves room for, whole
  // characters only.
  void AddEncoded(std::string_view Text) {
    std::size_t pos = 0;
    while (pos < Text.size()) {
      const std::size_t room = FLine + 1 < kMimeLineLimit ? kMimeLineLimit - FLine - 1 : 0;
      const std::size_t word = std::min(room, kMaxEncodedWord);
      const std::size_t overhead = kWordOpen.size() + kWordClose.size();
      const std::size_t bytes = word > overhead ? (word - overhead) / 4 * 3 : 0;
      const std::size_t end = CharactersUpTo(Text, pos, bytes);
      if (end == pos) {
        // Not one character fits: a fresh line always holds one.
        Fold();
        continue;
      }
      Add(std::string(kWordOpen) + Base64EncodeBytes(Text.substr(pos, end - pos)) +
          std::string(kWordClose));
      pos = end;
    }
  }

  std::string Line() const { return FText + "\r\n"; }

 private:
  void Fold() {
    FText += "\r\n";
    FLine = 0;
    FLineEmpty = true;
  }

  // The end of the last whole character that starts at or after Pos and ends within
  // Bytes of it.
  static std::size_t CharactersUpTo(std::string_view Text, std::size_t Pos, std::size_t Bytes) {
    std::size_t end = Pos;
    std::size_t next = Pos;
    while (next < Text.size()) {
      DecodeUTF8Char(Text, next);
      if (next - Pos > Bytes) break;
      end = next;
    }
    return end;
  }

  std::string FText;
  std::size_t FLine;       // characters on the current line
  bool FLineEmpty = true;  // no piece on the current line yet: nothing to fold before
};

// A display name as a phrase piece: as it stands, or a quoted string.
std::string AsciiPhrase(std::string_view Name) {
  if (std::all_of(Name.begin(), Name.end(), [](char ch) { return ch == ' ' || IsAtomChar(ch); }))
    return std::string(Name);
  std::string out = "\"";
  for (const char ch : Name) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + '"';
}

// A quoted string's content without its quotes and escapes.
std::string Unquoted(std::string_view Text) {
  if (Text.size() < 2 || Text.front() != '"' || Text.back() != '"') return std::string(Text);
  std::string out;
  for (std::size_t i = 1; i + 1 < Text.size(); ++i) {
    if (Text[i] == '\\' && i + 2 < Text.size()) ++i;
    out += Text[i];
  }
  return out;
}

}  // namespace

std::string EncodedWordsHeader(std::string_view Name, std::string_view Text) {
  TFoldedHeader header(Name);
  header.AddEncoded(SanitizeUTF8(Text));
  return header.Line();
}

std::string AddressHeader(std::string_view Name, const std::vector<std::string>& Entries) {
  struct TAddress {
    std::string Name;
    std::string Address;
  };
  std::vector<TAddress> addresses;
  for (const std::string& entry : Entries) {
    const std::string text = Trim(HeaderSafe(entry));
    TAddress a;
    const std::size_t open = text.rfind('<');
    if (open != std::string::npos && !text.empty() && text.back() == '>') {
      a.Name = Unquoted(Trim(text.substr(0, open)));
      a.Address = Trim(text.substr(open + 1, text.size() - open - 2));
    } else {
      a.Address = text;
    }
    if (!a.Name.empty() || !a.Address.empty()) addresses.push_back(std::move(a));
  }
  if (addresses.empty()) return std::string();

  TFoldedHeader header(Name);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const TAddress& a = addresses[i];
    const std::string comma = i + 1 < addresses.size() ? "," : "";
    if (a.Name.empty()) {
      header.Add(a.Address + comma);
      continue;
    }
    if (IsAscii(a.Name))
      header.Add(AsciiPhrase(a.Name));
    else
      header.AddEncoded(a.Name);
    header.Add("<" + a.Address + ">" + comma);
  }
  return header.Line();
}

std::string MimeParameter(std::string_view Name, std::string_view Value) {
  std::string value = SanitizeUTF8(Value);
  value.erase(std::remove_if(value.begin(), value.end(), IsControl), value.end());
  if (IsAscii(value)) return std::string(Name) + "=" + MultipartQuoted(value);
  // RFC 2231 attribute characters stay, every other byte is percent-encoded.
  std::string out = std::string(Name) + "*=UTF-8''";
  for (const char ch : value) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
        std::strchr("!#$&+-.^_`|~", ch) != nullptr) {
      out += ch;
    } else {
      out += '%';
      out += IntToHex(static_cast<unsigned char>(ch), 2);
    }
  }
  return out;
}

std::string MimeBase64(std::string_view Bytes) {
  const std::string text = Base64EncodeBytes(Bytes);
  std::string out;
  out.reserve(text.size() + text.size() / 76 * 2);
  for (std::size_t pos = 0; pos < text.size(); pos += 76) {
    if (pos > 0) out += "\r\n";
    out.append(text, pos, 76);
  }
  return out;
}

std::string TopBoundary(std::string_view Message) {
  const std::string head = LowerCase(std::string(Message.substr(0, Message.find("\r\n\r\n"))));
  std::size_t line = 0;
  while (line < head.size()) {
    if (head.compare(line, 13, "content-type:") == 0) {
      // The field with its continuation lines.
      std::size_t end = head.find("\r\n", line);
      while (end != std::string::npos && end + 2 < head.size() &&
             (head[end + 2] == ' ' || head[end + 2] == '\t'))
        end = head.find("\r\n", end + 2);
      const std::string field = head.substr(line, end == std::string::npos ? end : end - line);
      const std::size_t at = field.find("boundary=");
      if (at == std::string::npos) return std::string();
      // The value as written, in its own letter case.
      std::string_view value = Message.substr(line + at + 9, field.size() - at - 9);
      if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        return std::string(value.substr(0, value.find('"')));
      }
      return std::string(value.substr(0, value.find_first_of("; \t\r\n")));
    }
    const std::size_t next = head.find("\r\n", line);
    if (next == std::string::npos) break;
    line = next + 2;
  }
  return std::string();
}

std::vector<std::string> SplitAddressList(std::string_view Value) {
  std::vector<std::string> pieces;
  std::string piece;
  bool quoted = false;
  bool angle = false;
  int comment = 0;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    const char ch = Value[i];
    if (ch == ',' && !quoted && !angle && comment == 0) {
      pieces.push_back(std::move(piece));
      piece.clear();
      continue;
    }
    piece += ch;
    if ((quoted || comment > 0) && ch == '\\' && i + 1 < Value.size()) {
      piece += Value[++i];
    } else if (quoted) {
      quoted = ch != '"';
    } else if (comment > 0) {
      comment += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    } else if (angle) {
      angle = ch != '>';
    } else {
      quoted = ch == '"';
      angle = ch == '<';
      comment = ch == '(' ? 1 : 0;
    }
  }
  pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace internal

namespace {

std::vector<std::string> LinesOf(const TStrings& List) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(List.Count()));
  for (int i = 0; i < List.Count(); ++i) lines.push_back(List.Strings(i));
  return lines;
}

}  // namespace

std::string TWexCustomGMail::BuildRawUpload(const TGmailMessage* AMessage) {
  // A boundary of this message's own that no one can guess, so that no text or file of it
  // can end a part.
  const std::string boundary = nephora::internal::NewMultipartBoundary();
  std::string out = internal::EncodedWordsHeader("Subject", AMessage->Subject);
  out += internal::AddressHeader("FROM", {Profile()->Email});
  out += internal::AddressHeader("TO", LinesOf(*AMessage->ToRecipients()));
  out += internal::AddressHeader("Cc", LinesOf(*AMessage->CCRecipients()));
  out += internal::AddressHeader("Bcc", LinesOf(*AMessage->BCCRecipients()));
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n";
  out += "\r\n--" + boundary + "\r\n";
  out += AMessage->MessageType == mtHTML ? "Content-Type: text/html; charset=UTF-8\r\n"
                                         : "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  out += internal::MimeBase64(SanitizeUTF8(AMessage->Body));
  for (const TGmailFile* file : *Files()) {
    const std::string bytes = ReadFileBytes(file->FileName);
    const std::string name = ExtractFileName(file->FileName);
    out += "\r\n--" + boundary + "\r\n";
    // Each name parameter on a continuation line of its own, which keeps lines short.
    out += "Content-Type: " + GetMimeType(file->FileName) + ";\r\n " +
           internal::MimeParameter("name", name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment;\r\n " + internal::MimeParameter("filename", name) +
           "\r\n\r\n";
    out += internal::MimeBase64(bytes);
  }
  out += "\r\n--" + boundary + "--";
  return out;
}

}  // namespace nephora::gmail
