#pragma once
// The card component: contacts read from and written as vCard 2.1, 3.0 and 4.0 text, from
// and to streams, strings and files. The records live in CloudvCardRecords.h.

#include <memory>
#include <string>
#include <string_view>

#include "formats/CloudvCardRecords.h"
#include "platform/objects/Classes.h"

namespace nephora {

class TStream;

/// A list of contacts held in memory, read from and written as vCard text.
///
/// Owns vContacts; SetvContacts copies into it. Reading appends one contact per BEGIN:VCARD
/// block, whatever the versions of the blocks; writing puts each contact out in the version
/// it carries (vCardVersion), as UTF-8. Used on the caller's thread only.
///
/// Nothing read is lost on writing: a contact keeps the lines of the properties its record
/// does not hold (with their groups, and the second and later lines of properties it holds
/// once), and the lines its values came from. A value the application did not change is
/// written as it was read (in the version read; in another version in that version's form,
/// with its parameters); a changed one keeps its group and the parameters and type words the
/// record cannot hold.
class TWexvCard : public TComponent {
 public:
  explicit TWexvCard(TComponent* AOwner);
  ~TWexvCard() override;

  std::string ClassName() const override { return "TWexvCard"; }

  /// Replaces the contacts by those of the text (InsertFromStream). When the stream cannot be
  /// read, the error passes on and the contacts stay as they were.
  void LoadFromStream(TStream& Stream);
  /// Appends the contacts of the text from the stream's position to its end, then decodes
  /// their photos. Text in UTF-8 (with or without a byte-order mark) or UTF-16 with a
  /// byte-order mark; bytes that are not UTF-8 become U+FFFD unless a CHARSET parameter
  /// names their charset. Unreadable values are left unset; nothing in the text raises.
  void InsertFromStream(TStream& Stream);
  /// The file forms; a file that cannot be opened raises EFOpenError.
  void LoadFromFile(const std::string& FileName);
  void InsertFromFile(const std::string& FileName);

  /// Empties the stream, then writes every contact's block followed by CR LF, in UTF-8
  /// without a byte-order mark.
  void SaveToStream(TStream& Stream);
  /// Every contact's block followed by LF.
  std::string SaveToString();
  /// Writes the file as SaveToStream does. The file is replaced only once the whole text is
  /// written; a file that cannot be created raises EFCreateError.
  void SaveToFile(const std::string& FileName);
  /// Writes only vContact's block followed by CR LF, in UTF-8, with the same guarantees.
  void SaveToFile(const std::string& FileName, TvContact* vContact);

  TvContactsCollection* vContacts() const noexcept { return FvContacts.get(); }
  /// Replaces the contacts by copies of Value's.
  void SetvContacts(const TvContactsCollection* Value);

  /// Written as the PRODID line of every card when not empty.
  std::string ProdID;

 private:
  /// The block of one contact, from BEGIN:VCARD to END:VCARD (without a final line end).
  /// Refreshes the contact's photo text from its picture.
  std::string GeneratevCard(TvContact* vContact);

  std::unique_ptr<TvContactsCollection> FvContacts;
};

/// Quoted-printable form of UTF-8 text for vCard 2.1 values: printable ASCII but "=" stays,
/// CR and LF become =0D and =0A, every other byte "=XX". After every 77 characters (code
/// points) of the input since the last line break a soft line break ("=" CR LF) follows, and
/// from then on blanks and tabs are encoded too until the next line break of the input, so
/// that no written line starts with a blank.
std::string QuotedPrintableEncode(std::string_view Text);
/// With Decode false, Text unchanged; otherwise its "=XX" escapes decoded to bytes and those
/// bytes read in Charset (UTF-8 when empty). An "=" not followed by two hex digits stays.
std::string QuotedPrintableDecode(std::string_view Text, bool Decode,
                                  std::string_view Charset = {});

}  // namespace nephora
