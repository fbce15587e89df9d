#pragma once
// Helpers that the plug-in's dialogs share to lay out their controls. Private to the plug-in.

#include <string_view>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace nephora::design::internal {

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
