/*
 * An edit with a drop-down list of matching values. UpdateLookup can have the provider refill the
 * settings' Values, then keeps the values that contain the typed text (as a prefix, or anywhere
 * with FullTextSearch, ignoring case), sorts them and shows them in a hint window under the edit.
 * Each row carries the index of its value in Values, so DoneLookup can report both the text and
 * the index before putting the value in the edit. The window and its list are made only outside
 * design time, and Notification clears the pointer to any of them that is freed.
 */
#include "imaging/CloudLookupEdit.h"

#include <algorithm>
#include <utility>

#include "core/storage/CloudStorage.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/ui/Forms.h"

namespace nephora {

namespace {

// Row heights and the drop-down's margins, in pixels.
constexpr int kLookupRowHeight = 12;
constexpr int kLookupMinWidth = 50;
constexpr int kLookupExtraWidth = 8;
constexpr int kLookupExtraHeight = 4;

// The index in Values that a row of the drop-down came from; the list owns these.
class TLookupRowIndex : public TObject {
 public:
  explicit TLookupRowIndex(int AIndex) : Index(AIndex) {}
  std::string ClassName() const override { return "TLookupRowIndex"; }
  // Fixed at construction; DoneLookup relies on it because sorting moves the rows out of Values
  // order.
  const int Index;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLookupSettings

TLookupSettings::TLookupSettings(TComponent* AOwner)
    : FValues(std::make_unique<TStringList>()), FOwner(AOwner) {}

TLookupSettings::~TLookupSettings() = default;

// Values below 1 are ignored, so the drop-down always needs at least one typed character.
void TLookupSettings::SetNumChars(int Value) noexcept {
  if (Value >= 1) FNumChars = Value;
}

void TLookupSettings::SetValues(const TStrings* Value) {
  FValues->Assign(Value);
}

// The old provider's free notification is removed only if that provider is not already being
// destroyed. The new provider is registered so the owning edit's Notification can clear the
// pointer when it is freed.
void TLookupSettings::SetProvider(TCloudLookupProvider* Value) {
  if (FProvider == Value) return;
  if (FOwner != nullptr && FProvider != nullptr &&
      !FProvider->ComponentState().Contains(csDestroying))
    FOwner->RemoveFreeNotification(FProvider);
  FProvider = Value;
  if (FOwner != nullptr && FProvider != nullptr) FOwner->FreeNotification(FProvider);
}

// Provider is not copied. A source of another class, or this object itself, leaves everything
// unchanged.
void TLookupSettings::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TLookupSettings*>(Source);
  if (other == nullptr || other == this) return;
  AcceptOnTab = other->AcceptOnTab;
  Color = other->Color;
  DisplayCount = other->DisplayCount;
  Enabled = other->Enabled;
  FNumChars = other->FNumChars;
  FValues->Assign(other->FValues.get());
}

// ---------------------------------------------------------------------------------------------
// The drop-down window and its list

bool TListBoxTab::WantSpecialKey(unsigned short Key, TShiftState Shift) {
  // The list takes Tab only while HandleTab is set, which UpdateLookup copies from AcceptOnTab;
  // otherwise the base class decides.
  return (Key == VK_TAB && HandleTab) || TListBox::WantSpecialKey(Key, Shift);
}

// When the drop-down becomes active, focus moves to its list so keys reach ListKeyPress. This is
// skipped when the list is gone, is being destroyed or cannot take focus.
void TListHintWindow::WMActivate(bool Active) {
  THintWindow::WMActivate(Active);
  if (Active && ListControl != nullptr && !ListControl->ComponentState().Contains(csDestroying) &&
      ListControl->CanFocus())
    ListControl->SetFocus();
}

// Only the 10-by-10-pixel corner at the bottom right reports as a sizing grip; the rest of the
// window reports HTNOWHERE.
int TListHintWindow::WMNCHitTest(int X, int Y) {
  if (X >= Width - 10 && Y >= Height - 10) return HTBOTTOMRIGHT;
  return HTNOWHERE;
}

// ---------------------------------------------------------------------------------------------
// TWexCloudLookupEdit

TWexCloudLookupEdit::TWexCloudLookupEdit(TComponent* AOwner)
    : TCustomEdit(AOwner),
      FLookup(std::make_unique<TLookupSettings>(this)),
      FLabelFont(std::make_unique<TFont>()) {
  FNormalColor = Color;
  FFontColor = Font().Color;
  // At design time no drop-down is made, so both list pointers stay null and UpdateLookup returns
  // at once.
  if (AOwner != nullptr && AOwner->ComponentState().Contains(csDesigning)) return;
  FLookupList = CreateComponent<TListHintWindow>(this);
  // The edit's own parts: made again by every edit, so never stored in a form file (a stored
  // one would be made a second time when the form is read).
  FLookupList->SetSubComponent(true);
  FLookupList->SetBounds(0, 0, 0, 0);
  FLookupList->BorderWidth = 1;
  FLookupListBox = CreateComponent<TListBoxTab>(FLookupList);
  FLookupListBox->SetParent(FLookupList);
  FLookupListBox->Align = alClient;
  FLookupListBox->Style = lbOwnerDrawFixed;
  FLookupListBox->ItemHeight = kLookupRowHeight;
  FLookupListBox->Ctl3D = false;
  FLookupListBox->BorderStyle = bsNone;
  FLookupListBox->TabStop = true;
  FLookupListBox->SetTabOrder(0);
  FLookupListBox->Items()->OwnsObjects = true;
  FLookupListBox->OnKeyPress = TKeyPressEvent(this, &TWexCloudLookupEdit::ListKeyPress);
  FLookupListBox->OnMouseUp = TMouseEvent(this, &TWexCloudLookupEdit::ListMouseUp);
  FLookupList->ListControl = FLookupListBox;
}

TWexCloudLookupEdit::~TWexCloudLookupEdit() {
  // Drops the free notification on the provider, so the provider keeps no link to the destroyed
  // edit.
  FLookup->SetProvider(nullptr);
}

bool TWexCloudLookupEdit::LookupVisible() const {
  return FLookupList != nullptr && FLookupList->Visible();
}

void TWexCloudLookupEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FLookup->Provider()) FLookup->SetProvider(nullptr);
  if (AComponent == FLookupList) {
    FLookupList = nullptr;
    FLookupListBox = nullptr;
  }
  if (AComponent == FLookupListBox) FLookupListBox = nullptr;
  if (AComponent == FLabel) FLabel = nullptr;
}

void TWexCloudLookupEdit::UpdateLookup() {
  if (!FLookup->Enabled || FLookupList == nullptr || FLookupListBox == nullptr) return;
  const std::string text = Text();
  // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
  const bool longEnough = static_cast<int>(UTF16Length(text)) >= FLookup->NumChars();
  TStringList* values = FLookup->Values();
  // With a provider, Values is replaced on every call; without one, the fixed Values list is
  // filtered as it stands.
  if (longEnough && FLookup->Provider() != nullptr) {
    values->Clear();
    FLookup->Provider()->Lookup(text, values);
    // Nothing found: a drop-down still showing the previous rows would offer stale values.
    if (values->Count() == 0) {
      HideLookup();
      return;
    }
  }
  if (!longEnough) {
    HideLookup();
    FLookupList->OwnerWindow = nullptr;
    return;
  }

  TListBoxTab& list = *FLookupListBox;
  FLookupList->Caption = "  ";
  FLookupList->Color = clWindow;
  list.Color = FLookup->Color;
  list.Font().Name = "Arial";
  list.Font().SetSize(8);
  list.FontChanged();
  list.Ctl3D = false;
  list.HandleTab = FLookup->AcceptOnTab;

  TStringList& rows = *list.Items();
  rows.Clear();
  // Both sides are upper-cased: typing "ab" matches "Abc" as a prefix, and with FullTextSearch
  // also matches "xAB".
  const std::string typed = AnsiUpperCase(text);
  for (int i = 0; i < values->Count(); ++i) {
    const std::string value = values->Strings(i);
    const std::string upper = AnsiUpperCase(value);
    const bool match =
        FullTextSearch ? upper.find(typed) != std::string::npos : upper.starts_with(typed);
    if (match) rows.AddObject(value, new TLookupRowIndex(i));
  }
  // The highlight goes to the first row before the rows are sorted.
  if (values->Count() > 0) list.SetItemIndex(0);
  rows.Sort();

  const int count = rows.Count();
  if (count == 0) {
    HideLookup();
    return;
  }
  int width = 0;
  for (int i = 0; i < count; ++i)
    width = std::max(width, internal::MeasureTextExtent(list.Font(), rows.Strings(i)).cx);
  // For example, a widest row of 40 pixels gives max(40, 50) + 8 = 58; having more rows than
  // DisplayCount adds a scroll bar's width.
  width = std::max(width, kLookupMinWidth) + kLookupExtraWidth;
  if (count > FLookup->DisplayCount) width += GetSystemMetricsForDpi(SM_CXHSCROLL, CurrentPPI());
  // For example, 12 matches with DisplayCount 8 give a height of 8 * 12 + 4 = 100 pixels.
  const int height = std::min(count, FLookup->DisplayCount) * kLookupRowHeight + kLookupExtraHeight;

  const TPoint origin = ClientOrigin();
  // The position is in screen coordinates, 8 pixels right of the first character and 4 pixels
  // above the edit's height measured from its client top.
  const int x = origin.X + PosFromChar(0).X + 8;
  const int y = origin.Y + Height - 4;
  FLookupList->OwnerWindow = this;
  FLookupList->ShowAt({x, y, x + width, y + height});
  const int border = FLookupList->BorderWidth;
  list.SetBounds(border, border, std::max(0, width - 2 * border), std::max(0, height - 2 * border));
}

void TWexCloudLookupEdit::HideLookup() {
  if (FLookupList != nullptr) FLookupList->HideWindow();
}

void TWexCloudLookupEdit::CloseLookup() {
  if (!Focused() && CanFocus())
    if (TForm* form = GetParentForm(this); form != nullptr && form->Visible()) SetFocus();
  HideLookup();
}

void TWexCloudLookupEdit::DoneLookup() {
  CloseLookup();
  if (FLookupListBox == nullptr) return;
  const int row = FLookupListBox->ItemIndex();
  if (row < 0) return;
  TStringList& rows = *FLookupListBox->Items();
  const auto* origin = dynamic_cast<const TLookupRowIndex*>(rows.Objects(row));
  const int index = origin != nullptr ? origin->Index : -1;
  const TStringList* values = FLookup->Values();
  // The value is taken from Values by the row's stored index. If that index is outside Values, the
  // row's own text is used instead. The index is reported as -1 only when the row has no index
  // object.
  std::string value =
      index >= 0 && index < values->Count() ? values->Strings(index) : rows.Strings(row);
  OnLookupSelect(this, value);
  OnLookupIndexSelect(this, index, value);
  SetText(value);
  SelectAll();
}

void TWexCloudLookupEdit::ListKeyPress(TObject* /*Sender*/, char32_t& Key) {
  if (Key == U'\r' || (Key == U'\t' && FLookup->AcceptOnTab)) {
    Key = 0;
    DoneLookup();
  }
}

void TWexCloudLookupEdit::ListMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/,
                                      TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
  DoneLookup();
}

}  // namespace nephora
