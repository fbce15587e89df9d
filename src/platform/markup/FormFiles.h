#pragma once
// Form files: a component stored as text, with the components it owns, and read back
// (TWriter, TReader). A copy of a component is a write into a memory stream and a read.
//
// The format, version 1. UTF-8 text with LF line ends (a reader also takes CR LF and a
// leading byte-order mark). The first line is "nephora-form 1"; then one component block:
//
//   nephora-form 1
//   component TMyForm MainForm          "component", the class, the name when it has one
//     Caption = "Orders"                published properties, in declaration order, then
//     Tokens = "3F0A..."                the properties the class defines itself
//     component TButton OkButton        each owned component, in ownership order
//       OnClick = OkButtonClick
//     end
//   end
//
// Each level is indented by two spaces. A reader ignores indentation, empty lines and lines
// whose first character other than a blank is "#". Values, one per line after " = ":
//
//   "text"               strings and characters, UTF-8 as they are; \" \\ \n \r \t, and
//                        \xHH for any other byte below 0x20, for 0x7F and for each byte that
//                        is not part of valid UTF-8, so that every string reads back exact
//   42  -7               integers, in decimal
//   0.25  1e+300  inf    floating-point numbers: the shortest text that reads back to the
//                        same value (of a single-precision property: of the float)
//   skRound  True        enumeration values and Booleans, by name
//   [fsBold, fsItalic]   sets ("[]" for none)
//   OkButtonClick        events: the name of a method the stored component publishes
//   @Panel.OkButton      a component inside the stored one: its names from there down ("@"
//                        alone is the stored component itself)
//   @@Main.Connection    a component outside it: its names from its topmost owner down,
//                        resolved by the reader's OnFindComponent
//   object ... end       an owned persistent object (or a subcomponent), its properties on
//                        the lines between
//   collection           a collection: one "item" ... "end" block per item, then "end"
//   strings              a string list: one quoted line per entry, then "end"
//   bytes                binary data of a defined property: upper-case hexadecimal, 32
//                        bytes a line, then "end"
//
// What is written: the properties that are published, readable and writable (an object
// property also when read-only, where it holds an object that is no component, or a
// subcomponent of its own: the holder owns such an object), stored (the declared
// stored flag or predicate) and not at their default. Defaults: the declared default of an
// ordinal property (one without a declared default is always written); an empty string; the
// number 0; no object; no handler; an empty collection or string list; an object none of
// whose properties is written. Secrets (properties marked Secret) are left out unless the
// writer's StoreSecrets is set. An event is written only when its handler is a published
// method of the stored component. Owned components are written unless they are
// subcomponents; a reference to a component without a name cannot be written.
//
// Reading creates each owned component through the class registry (or reads into the
// owner's component of that name when it has one, as a form that makes its controls itself
// does), sets csLoading and csReading on every component it reads, resolves every reference
// once the whole form is read (so a reference may name a component written after it), and
// then calls Loaded on each component in the order they were read.
//
// Stability: a reader refuses a file of a later version; every later reader reads version 1.
// A change that older readers cannot read raises the version.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/objects/Classes.h"

namespace nephora {

class TStream;
class TReader;
class TWriter;

/// What TPersistent::DefineProperties receives: the reader or the writer of a form file.
class TFiler {
 public:
  using TReaderProc = std::function<void(TReader& Reader)>;
  using TWriterProc = std::function<void(TWriter& Writer)>;
  using TStreamProc = std::function<void(TStream& Stream)>;

  TFiler() = default;
  virtual ~TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  /// The component being written or read as a whole.
  TComponent* Root() const noexcept { return FRoot; }

  /// A property stored as one value: writing calls WriteData when HasData is true, which
  /// writes exactly one value (TWriter::WriteString, ...); reading calls ReadData, which reads
  /// it (TReader::ReadString, ...).
  virtual void DefineProperty(std::string_view Name, const TReaderProc& ReadData,
                              const TWriterProc& WriteData, bool HasData) = 0;
  /// A property stored as bytes: WriteData writes them into a stream, ReadData reads them
  /// from one (from its start).
  virtual void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;

 protected:
  static void DefinePropertiesOf(TPersistent& Instance, TFiler& Filer) {
    Instance.DefineProperties(Filer);
  }

  TComponent* FRoot = nullptr;
};

/// Writes a component as a form file at a stream's position. One writer writes one form.
class TWriter : public TFiler {
 public:
  explicit TWriter(TStream& Stream);
  ~TWriter() override;

  /// Write secrets too (for a copy that stays in memory). Off: secrets never reach the file.
  bool StoreSecrets = false;

  /// Writes Root with the components it owns. Raises EWriteError for what cannot be written
  /// (a class that is not registered, a reference to a component without a name).
  void WriteRootComponent(TComponent& Root);

  // The value of a defined property, from its WriteData.
  void WriteString(std::string_view Value);
  void WriteInteger(std::int64_t Value);
  void WriteBoolean(bool Value);
  void WriteFloat(double Value);
  void WriteIdent(std::string_view Value);

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData,
                      const TWriterProc& WriteData, bool HasData) override;
  void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData,
                            const TStreamProc& WriteData, bool HasData) override;

 private:
  friend class TFormWriterWalk;
  struct TImpl;
  void DefineIn(TPersistent& Instance);
  void WriteValue(const char* What, const std::string& Text);
  std::unique_ptr<TImpl> F;
};

/// Reads a form file from a stream's position to its end. One reader reads one form.
///
/// Errors raise EReadError "Form file line N: ..."; an exception a property setter raises
/// keeps its class, its message prefixed with the line. When reading fails, the components
/// the reader made are freed, and the components read into keep what was set so far, with
/// csLoading and csReading cleared. An exception from Loaded passes on after every read
/// component's Loaded has run (a root the reader made is then freed).
class TReader : public TFiler {
 public:
  explicit TReader(TStream& Stream);
  ~TReader() override;

  /// Resolves a reference to a component outside the form ("@@Main.Connection" gives
  /// "Main.Connection"); nullptr, or no resolver, makes the reference an error.
  std::function<TComponent*(const std::string& Path)> OnFindComponent;

  /// Makes a component of the class the file names (no owner) and reads it; the caller owns
  /// the result.
  std::unique_ptr<TComponent> ReadRootComponent();
  /// Reads into Root, whose class must be the file's class or descend from it.
  void ReadRootComponent(TComponent& Root);

  // The value of a defined property, from its ReadData.
  std::string ReadString();
  std::int64_t ReadInteger();
  bool ReadBoolean();
  double ReadFloat();
  std::string ReadIdent();

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData,
                      const TWriterProc& WriteData, bool HasData) override;
  void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData,
                            const TStreamProc& WriteData, bool HasData) override;

 private:
  friend class TFormReaderWalk;
  struct TImpl;
  void DefineIn(TPersistent& Instance);
  std::unique_ptr<TImpl> F;
};

}  // namespace nephora
