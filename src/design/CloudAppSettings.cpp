/*
 * Builds the modal settings form for a TCloudApp's key, secret, callback address and port, with a
 * clickable label for the developer site. AfterConstruction places every control at fixed
 * coordinates through the local helpers, and ShowCloudAppSettings fills the controls from the app,
 * runs the form and copies the values back only when it closes with mrOk.
 */
#include "design/CloudAppSettings.h"

#include "core/base/CloudApp.h"
#include "design/DesignForms_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

namespace nephora::design {

namespace {

using internal::AddControl;

TLabel* AddLabel(TForm* Form, const char* Name, int Left, int Top, const char* Caption) {
  return internal::AddLabel(Form, Form, Name, Left, Top, Caption);
}

// T is the edit class (TEdit or TSpinEdit here); SetBounds supplies the width and height that the
// AddControl call does not take.
template <class T>
T* AddEdit(TForm* Form, const char* Name, int Left, int Top, int Width, int Height) {
  T* edit = AddControl<T>(Form, Form, Name, Left, Top);
  edit->SetBounds(Left, Top, Width, Height);
  edit->TabStop = true;
  return edit;
}

// Both buttons share one row at y 159, near the bottom of the 193-pixel form, each 75 by 25.
TButton* AddButton(TForm* Form, const char* Name, int Left, const char* Caption,
                   TModalResult Result) {
  TButton* button = AddControl<TButton>(Form, Form, Name, Left, 159);
  button->SetBounds(Left, 159, 75, 25);
  button->Caption = Caption;
  button->ModalResult = Result;
  return button;
}

}  // namespace

void TCloudSettings::AfterConstruction() {
  TForm::AfterConstruction();
  internal::SetUpDialog(*this, "CloudSettings", "Cloud application settings", bsToolWindow,
                        poScreenCenter, 396, 193);

  Label1 = AddLabel(this, "Label1", 16, 24, "Key:");
  Label2 = AddLabel(this, "Label2", 16, 51, "Secret:");
  Label3 = AddLabel(this, "Label3", 16, 78, "Callback URL:");
  Label4 = AddLabel(this, "Label4", 16, 105, "Callback Port:");
  Label5 = AddLabel(this, "Label5", 16, 130, "Developer website:");
  LURL = AddLabel(this, "LURL", 115, 130, "Developer website");
  LURL->Cursor = crHandPoint;
  LURL->Font().Color = clBlue;
  LURL->Font().Style.Include(fsUnderline);
  LURL->FontChanged();
  // A click opens whatever caption ShowCloudAppSettings put on the label.
  LURL->OnClick = TNotifyEvent(this, &TCloudSettings::LURLClick);

  EAppKey = AddEdit<TEdit>(this, "EAppKey", 87, 21, 300, 21);
  EAppSecret = AddEdit<TEdit>(this, "EAppSecret", 87, 48, 300, 21);
  ECallBackURL = AddEdit<TEdit>(this, "ECallBackURL", 87, 75, 300, 21);
  ECallBackPort = AddEdit<TSpinEdit>(this, "ECallBackPort", 87, 102, 121, 22);
  // Minimum and maximum both 0 is the setting the class comment describes as unbounded.
  ECallBackPort->MinValue = 0;
  ECallBackPort->MaxValue = 0;

  Button1 = AddButton(this, "Button1", 231, "OK", mrOk);
  // Default and Cancel let Enter and Escape close the dialog with mrOk and mrCancel.
  Button1->Default = true;
  Button2 = AddButton(this, "Button2", 312, "Cancel", mrCancel);
  Button2->Cancel = true;
}

void TCloudSettings::LURLClick(TObject* /*Sender*/) {
  // Only a web address is opened, as one argument to the desktop's opener (never a shell).
  OpenInSystemBrowser(LURL->Caption());
}

bool ShowCloudAppSettings(TCloudApp& App) {
  auto form = MakeComponent<TCloudSettings>();
  form->EAppKey->SetText(App.Key());
  form->EAppSecret->SetText(App.Secret());
  form->ECallBackURL->SetText(App.CallBackURL());
  form->ECallBackPort->SetValue(App.CallBackPort);
  form->LURL->SetCaption(App.DevURL);
  // Example: a Service of "Mail" gives the title "Cloud application settings : Mail".
  form->Caption = form->Caption + " : " + App.Service;
  // Any result other than mrOk leaves App untouched and answers false.
  if (form->ShowModal() != mrOk) return false;
  App.SetKey(form->EAppKey->Text());
  App.SetSecret(form->EAppSecret->Text());
  App.SetCallBackURL(form->ECallBackURL->Text());
  App.CallBackPort = form->ECallBackPort->Value();
  return true;
}

}  // namespace nephora::design
