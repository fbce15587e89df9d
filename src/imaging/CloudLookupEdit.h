#pragma once
// The lookup edit: an edit that offers, in a drop-down list under the text, the values a
// lookup provider (or the application's own list) has for what was typed. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "platform/HintWindow.h"
#include "platform/ListBox.h"
#include "platform/StdCtrls.h"

namespace nephora {

class TCloudLookupProvider;
class TStringList;
class TStrings;

using TLookupSelectEvent = TEvent<TObject*, std::string&>;
using TLookupIndexSelectEvent = TEvent<TObject*, int, std::string&>;

/// The drop-down settings of a lookup edit (its published Lookup), owned by the edit.
/// Provider is not owned; the edit clears it when the provider is freed.
class TLookupSettings : public TPersistent {
 public:
  /// AOwner, when given, is told of every provider set (FreeNotification).
  explicit TLookupSettings(TComponent* AOwner = nullptr);
  ~TLookupSettings() override;
  std::string ClassName() const override { return "TLookupSettings"; }

  /// The most rows shown at once.
  int DisplayCount = 4;
  TColor Color = clWindow;
  bool Enabled = false;
  /// The fewest typed characters that start a lookup; a value below 1 is ignored.
  int NumChars() const noexcept { return FNumChars; }
  void SetNumChars(int Value) noexcept;
  bool AcceptOnTab = false;
  /// The candidate values (owned); a provider fills them.
  TStringList* Values() const noexcept { return FValues.get(); }
  /// Copies Value's lines.
  void SetValues(const TStrings* Value);
  TCloudLookupProvider* Provider() const noexcept { return FProvider; }
  void SetProvider(TCloudLookupProvider* Value);

  /// From another TLookupSettings: everything but the provider; other sources are ignored.
  void Assign(const TPersistent* Source) override;

 private:
  int FNumChars = 2;
  std::unique_ptr<TStringList> FValues;
  TCloudLookupProvider* FProvider = nullptr;
  TComponent* FOwner;
};

/// The drop-down's list: asks for Tab when HandleTab is on.
class TListBoxTab : public TListBox {
 public:
  using TListBox::TListBox;
  std::string ClassName() const override { return "TListBoxTab"; }
  bool HandleTab = false;

 protected:
  bool WantSpecialKey(unsigned short Key, TShiftState Shift) override;
};

/// The drop-down window. Activated, it gives the focus to ListControl; its bottom-right
/// corner (10 pixels each way) answers as a sizing corner, the rest of its frame as nowhere.
class TListHintWindow : public THintWindow {
 public:
  using THintWindow::THintWindow;
  std::string ClassName() const override { return "TListHintWindow"; }
  TListBox* ListControl = nullptr;

 protected:
  void WMActivate(bool Active) override;
  int WMNCHitTest(int X, int Y) override;
};

/// A windowed control whose graphic children can be painted onto a canvas from outside.
class TWinCtrl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TWinCtrl"; }
  /// Paints the visible graphic children, from First on (all when nullptr).
  void PaintCtrls(TCanvas& Canvas, TControl* First) { PaintControls(Canvas, First); }
};

/// The lookup edit.
///
/// While Lookup.Enabled, each typed character, Backspace and paste refreshes the drop-down
/// (UpdateLookup): from Lookup.NumChars characters on, the provider (when set) refills
/// Lookup.Values with the text, synchronously; the values that begin with the text (with
/// FullTextSearch: contain it), in any letter case, are listed sorted, each row keeping its
/// index in Values, and the drop-down shows under the text without taking the focus. While
/// it shows, Enter selects, Home, End, Page Up, Page Down, Up and Down move the highlight,
/// Alt closes it and Escape hides it (with CanUndo). In the list, Enter, Tab (with
/// AcceptOnTab) and a mouse release select. Selecting fires OnLookupSelect, then
/// OnLookupIndexSelect, and puts the value (as the handlers left it) into the text, selected.
class TWexCloudLookupEdit : public TCustomEdit {
 public:
  explicit TWexCloudLookupEdit(TComponent* AOwner);
  ~TWexCloudLookupEdit() override;
  std::string ClassName() const override { return "TWexCloudLookupEdit"; }

  TLookupSettings* Lookup() const noexcept { return FLookup.get(); }
  void SetLookup(const TLookupSettings* Value) { FLookup->Assign(Value); }
  /// Lookup matches a value anywhere in it rather than at its start.
  bool FullTextSearch = false;
  /// Escape hides the drop-down (and, in the complete control, restores the text).
  bool CanUndo = true;
  /// Whether the drop-down shows.
  bool LookupVisible() const;

  TLookupSelectEvent OnLookupSelect;
  TLookupIndexSelectEvent OnLookupIndexSelect;

  /// Refreshes the drop-down for the current text (see the class comment).
  void UpdateLookup();
  /// Closes the drop-down and takes its highlighted value.
  void DoneLookup();

  /// The drop-down window and its list; nullptr at design time.
  TListHintWindow* LookupWindow() const noexcept { return FLookupList; }
  TListBoxTab* LookupListBox() const noexcept { return FLookupListBox; }

 protected:
  void DoKeyDown(unsigned short& Key, TShiftState Shift) override;
  bool WantSpecialKey(unsigned short Key, TShiftState Shift) override;
  void WMChar(TWMChar& Message) override;
  void WMPaste() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void HideLookup();
  void CloseLookup();
  void ListKeyPress(TObject* Sender, char32_t& Key);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  std::unique_ptr<TLookupSettings> FLookup;
  TListHintWindow* FLookupList = nullptr;  // owned by the edit (as a component)
  TListBoxTab* FLookupListBox = nullptr;   // owned by the window
};

}  // namespace nephora
