#pragma once
// The headless combo box and group box. Main thread only.

#include <memory>
#include <string>

#include "platform/objects/StringList.h"
#include "platform/ui/StdCtrls.h"

namespace nephora {

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

/// A combo box: an edit with a list of values (Items, owned). Choosing a value (SetItemIndex,
/// SelectItem as the user picks from the list, Up and Down) puts it into the text; setting the
/// text selects the value equal to it (letter case counting), else none. With csDropDownList
/// the text is only ever one of the values (setting another text changes nothing): a typed
/// character chooses the next value that begins with it (letter case ignored). Every change
/// of the text fires OnChange.
class TComboBox : public TCustomEdit {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  std::string ClassName() const override { return "TComboBox"; }

  TStringList* Items() const noexcept { return FItems.get(); }
  /// Replaces the values by a copy of Value's; the text stays.
  void SetItems(const TStrings* Value);
  /// The chosen value; -1 when none.
  int ItemIndex() const noexcept { return FItemIndex; }
  /// Chooses value Value (-1 or beyond the list: none, and an empty text).
  void SetItemIndex(int Value);
  /// The user picks value Index from the drop-down.
  void SelectItem(int Index);
  void SetText(std::string_view Value) override;

  TComboBoxStyle Style = csDropDown;
  /// Rows the drop-down shows at most.
  int DropDownCount = 8;
  bool DroppedDown = false;

 protected:
  void WMKeyDown(TWMKey& Message) override;
  void WMChar(TWMChar& Message) override;

 private:
  int ExactIndex(std::string_view Value) const;
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
};

/// A group box: a frame with a caption around the controls placed in it.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  std::string ClassName() const override { return "TGroupBox"; }

  std::string Caption;

 protected:
  /// The frame, with the caption over its top line.
  void PaintWindow(TCanvas& Canvas) override;
};

}  // namespace nephora
