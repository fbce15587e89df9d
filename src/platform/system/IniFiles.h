#pragma once
// INI files of the run-time library stand-in: "[Section]" headers and "Name=Value" lines.
// Section and value names compare without regard to ASCII case and to the blanks around
// them; a value is the text after the first "=" exactly as written. Comments and other
// lines are kept when the file is rewritten. A file name without a folder is placed in the
// user's configuration folder (GetConfigFolder()). Files are written to a temporary file
// and renamed, with mode 0600; a missing folder is created with mode 0700.

#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

/// Raised for a section, name or value that cannot be written as one INI line.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

/// The operations every INI file offers.
class TCustomIniFile : public TObject {
 public:
  /// FileName as given; see FileName() for where it is kept.
  explicit TCustomIniFile(const std::string& FileName);

  std::string ClassName() const override { return "TCustomIniFile"; }

  /// The path the file is read from and written to.
  const std::string& FileName() const noexcept { return FFileName; }

  /// The value, or Default when the section or the name is absent.
  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  /// Sets the value, adding the section and the name when missing. Raises EIniFileException
  /// when Section or Ident is empty, either holds a line break, Section holds "]" or Ident
  /// holds "=" or starts with "[", ";" or "#" (blanks before them ignored), or Value holds a
  /// line break: every name it accepts reads back.
  virtual void WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) = 0;
  /// Removes the section with all its values.
  virtual void EraseSection(const std::string& Section) = 0;
  /// Removes one value.
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual bool SectionExists(const std::string& Section) = 0;
  virtual bool ValueExists(const std::string& Section, const std::string& Ident) = 0;
  /// Writes pending changes to the file.
  virtual void UpdateFile() = 0;

 private:
  std::string FFileName;
};

/// An INI file held in memory: read once when made, written only by UpdateFile. Raises
/// EFOpenError when the file exists but cannot be read.
class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const std::string& FileName);

  std::string ClassName() const override { return "TMemIniFile"; }

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  bool SectionExists(const std::string& Section) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;
  /// Writes the whole file (atomically, mode 0600). Raises EFCreateError or EInOutError
  /// when that fails.
  void UpdateFile() override;

 protected:
  /// Replaces the content by the file's (empty when the file does not exist).
  void Reload();

 private:
  struct Section {
    std::string Name;
    std::vector<std::string> Lines;  // as read: values, comments, blank lines
  };
  Section* FindSection(const std::string& Name);
  std::string Render() const;

  std::vector<std::string> FPreamble;  // lines before the first section
  std::vector<Section> FSections;
};

/// An INI file read and written on every call, as the system's INI routines work: each read
/// sees the file's current content and each change is in the file when the call returns.
class TIniFile : public TMemIniFile {
 public:
  explicit TIniFile(const std::string& FileName);

  std::string ClassName() const override { return "TIniFile"; }

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  bool SectionExists(const std::string& Section) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;
};

}  // namespace nephora
