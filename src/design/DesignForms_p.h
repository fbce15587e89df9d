#pragma once
// Helpers that the plug-in's dialogs share to lay out their controls. Private to the plug-in.

#include <string_view>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace nephora::design::internal {

/// Gives a dialog its name, caption, border, placement, client size and the plug-in dialogs'
/// font (Tahoma, height -11), which its controls take on.
inline void SetUpDialog(TForm& Dialog, const char* Name, const char* Caption,
                        TFormBorderStyle Border, TPosition Position, int ClientWidth,
                        int ClientHeight) {
  Dialog.SetName(Name);
  Dialog.Caption = Caption;
  Dialog.BorderStyle = Border;
  Dialog.Position = Position;
  Dialog.SetClientWidth(ClientWidth);
  Dialog.SetClientHeight(ClientHeight);
  Dialog.Font().Name = "Tahoma";
  Dialog.Font().Height = -11;
  Dialog.FontChanged();
}

/// A control of Owner's, named Name, placed on Parent at (Left, Top) in its default size.
template <class T>
T* AddControl(TForm* Owner, TWinControl* Parent, const char* Name, int Left, int Top) {
  T* control = CreateComponent<T>(Owner);
  control->SetName(Name);
  control->SetParent(Parent);
  control->SetBounds(Left, Top, control->Width, control->Height);
  return control;
}

/// A label of Owner's showing Caption on Parent at (Left, Top).
inline TLabel* AddLabel(TForm* Owner, TWinControl* Parent, const char* Name, int Left, int Top,
                        std::string_view Caption) {
  TLabel* label = AddControl<TLabel>(Owner, Parent, Name, Left, Top);
  label->SetCaption(Caption);
  return label;
}

}  // namespace nephora::design::internal
