#pragma once
// The headless list box: rows of text with an object each, one highlighted row (ItemIndex)
// and the first row shown (TopIndex); keys and the mouse move the highlight as the system's
// list does. Main thread only.

#include <memory>
#include <string>

#include "platform/objects/StringList.h"
#include "platform/ui/StdCtrls.h"

namespace nephora {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

/// One state flag of a row being drawn: the highlighted row.
enum TOwnerDrawStateItem { odSelected, odFocused };
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent = TEvent<TWinControl*, int, const TRect&, TOwnerDrawState>;

/// A list box. Items holds the rows and their objects (the list owns the string list; whether
/// it owns the objects is the string list's OwnsObjects). Rows are ItemHeight pixels high
/// (13 at creation) from TopIndex on.
///
/// Keys (TInputControl): Up and Down move the highlight by one row, Home and End to the
/// first and last row, Page Up and Page Down by the rows that fit; Tab goes to the form
/// unless WantSpecialKey takes it. A left press highlights the row under it (and takes the
/// focus); its release fires OnMouseUp. Painting draws the visible rows: an owner-drawn list
/// fires OnDrawItem for each, any other draws the text, the highlighted row in the highlight
/// colours.
class TListBox : public TInputControl {
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;
  std::string ClassName() const override { return "TListBox"; }

  TStringList* Items() const noexcept { return FItems.get(); }
  /// Replaces the rows by a copy of Value's.
  void SetItems(const TStrings* Value);
  int Count() const { return FItems->Count(); }

  /// The highlighted row; -1 when none.
  int ItemIndex() const noexcept;
  /// Highlights row Value (-1 or a row beyond the list: none) and scrolls it into view.
  void SetItemIndex(int Value);
  int TopIndex() const noexcept { return FTopIndex; }
  void SetTopIndex(int Value);
  /// How many whole rows the client area shows (at least 1).
  int VisibleRows() const noexcept;
  /// The row at a client point; -1 when none is there.
  int ItemAtPos(const TPoint& Pos) const;

  TListBoxStyle Style = lbStandard;
  int ItemHeight = 13;
  bool Ctl3D = true;
  TBorderStyle BorderStyle = bsSingle;

  TDrawItemEvent OnDrawItem;

 protected:
  void WMKeyDown(TWMKey& Message) override;
  void WMLButtonDown(TWMMouse& Message) override;
  void PaintWindow(TCanvas& Canvas) override;

 private:
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
};

}  // namespace nephora
