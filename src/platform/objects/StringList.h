#pragma once
// String lists of the class-library stand-in: the abstract TStrings and the concrete
// TStringList, with the platform's name=value, delimited-text and line-text semantics.

#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"

namespace nephora {

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

/// An ordered list of strings, each with an associated non-owning object pointer.
///
/// Look-ups (IndexOf, IndexOfName, Values) compare with CompareStrings: ASCII
/// case-insensitive in TStrings. Names(i) is the part of line i before the first
/// NameValueSeparator (empty when it has none); ValueFromIndex(i) the part after it.
/// Text writes each line followed by CR LF; setting it splits at CR LF, CR or LF, with no
/// empty line for a final line break. DelimitedText and CommaText quote an item that holds
/// the Delimiter, the QuoteChar or (without StrictDelimiter) a character of code 32 or
/// below, doubling the QuoteChar inside; reading accepts quoted items with doubled quotes
/// and, without StrictDelimiter, also splits at blanks and control characters.
class TStrings : public TPersistent {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  std::string ClassName() const override { return "TStrings"; }

  virtual int Count() const = 0;
  std::string Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const std::string& S) { Put(Index, S); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  /// Appends S (a sorted list puts it in its place) and gives its index.
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  /// Appends every line (and its object) of Strings.
  void AddStrings(const TStrings& Strings);

  virtual int IndexOf(const std::string& S) const;
  virtual int IndexOfName(const std::string& Name) const;
  int IndexOfObject(const TObject* AObject) const;

  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  /// The value of the first line named Name; empty when there is none.
  std::string Values(const std::string& Name) const;
  /// Replaces the line named Name in place, or appends "Name=Value" when there is none;
  /// an empty Value removes the line.
  void SetValues(const std::string& Name, const std::string& Value);

  std::string Text() const;
  void SetText(const std::string& Value);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& Value);
  /// DelimitedText with "," as Delimiter and '"' as QuoteChar (StrictDelimiter applies).
  std::string CommaText() const;
  void SetCommaText(const std::string& Value);

  /// From another TStrings: copies the separator settings and replaces the lines (with
  /// their objects) by the source's.
  void Assign(const TPersistent* Source) override;
  /// Same number of lines, equal byte for byte.
  bool Equals(const TStrings& Strings) const;

  /// Change notification is held back until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  /// Replaces the lines by the text read from Stream's position to its end: UTF-8 (a BOM
  /// is skipped; a UTF-16 BOM selects UTF-16); invalid bytes become U+FFFD.
  void LoadFromStream(TStream& Stream);
  /// Writes Text as UTF-8 without a BOM at Stream's position.
  void SaveToStream(TStream& Stream) const;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  /// < 0, 0 or > 0; ASCII case-insensitive ordinal comparison in the base.
  virtual int CompareStrings(const std::string& S1, const std::string& S2) const;

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';
  bool StrictDelimiter = false;

 protected:
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int /*Index*/) const { return nullptr; }
  virtual void PutObject(int /*Index*/, TObject* /*AObject*/) {}
  /// Called with true when the first BeginUpdate starts and false when the last ends.
  virtual void SetUpdateState(bool /*Updating*/) {}
  int UpdateCount() const noexcept { return FUpdateCount; }

 private:
  int FUpdateCount = 0;
};

/// The platform's string list.
///
/// Sort orders by CompareStrings (ordinal, ASCII case-insensitive unless CaseSensitive) and
/// is stable: equal lines keep their order. A Sorted list keeps that order on Add (an
/// equal line goes after the existing ones; Duplicates decides whether it is accepted) and
/// refuses Insert and SetStrings with EListError. With OwnsObjects the list deletes the
/// objects of the lines it deletes, clears or drops when destroyed; a replaced object
/// (SetObjects) is not deleted. OnChange fires after each change, or once at the
/// outermost EndUpdate.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  explicit TStringList(bool AOwnsObjects) : OwnsObjects(AOwnsObjects) {}
  ~TStringList() override;

  std::string ClassName() const override { return "TStringList"; }

  int Count() const override { return static_cast<int>(FList.size()); }
  int Add(const std::string& S) override;
  int AddObject(const std::string& S, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  int IndexOf(const std::string& S) const override;

  /// On a sorted list: true when S is present, Index its first position or where it would
  /// go. On an unsorted list the answer is meaningless, as on the platform.
  bool Find(const std::string& S, int& Index) const;
  void Sort();

  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  /// From another TStringList also copies CaseSensitive, Duplicates and Sorted (the lines
  /// keep the source's order). Object pointers are copied as they are: a list that owns its
  /// objects then owns the copied ones too, so never assign between two owning lists.
  void Assign(const TPersistent* Source) override;

  int CompareStrings(const std::string& S1, const std::string& S2) const override;

  TDuplicates Duplicates = dupIgnore;
  bool OwnsObjects = false;
  TNotifyEvent OnChange;

 protected:
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

 private:
  struct Item {
    std::string S;
    TObject* Obj = nullptr;
  };
  void Check(int Index) const;
  void InsertItem(int Index, const std::string& S, TObject* AObject);
  void Changed();

  std::vector<Item> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
};

}  // namespace nephora
