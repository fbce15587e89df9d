#include "social/flickr/CloudFlickr.h"

#include "platform/Browser.h"
#include "platform/Forms.h"
#include "social/flickr/CloudFlickrMethods_p.h"

namespace nephora::flickr {

TWexFlickr::TWexFlickr(TComponent* AOwner) : TWexCustomFlickr(AOwner) {}

TWexFlickr::~TWexFlickr() = default;

void TWexFlickr::Logout() {
  std::unique_ptr<TForm> form = MakeComponent<TForm>();
  TWebBrowser* browser = CreateComponent<TWebBrowser>(form.get());
  browser->Align = alClient;
  browser->SetParent(form.get());
  browser->Navigate(std::string("https://") + internal::kFlickrWebHost + "/logout.gne");
  form->Width = AuthFormSettings()->Width;
  form->Height = AuthFormSettings()->Height;
  form->Position = poScreenCenter;
  form->Show();
  FLogoutForm = form.get();
  FLogoutBrowser = browser;
  FLogoutForms.push_back(std::move(form));
}

}  // namespace nephora::flickr
