// The social and media modules on the palette: one row a module, in the shared suite.

#include <gtest/gtest.h>

#include "social/cloudinary/CloudCloudinaryReg.h"
#include "social/facebook/CloudFacebookReg.h"
#include "social/flickr/CloudFlickrReg.h"
#include "social/foursquare/CloudFourSquareReg.h"
#include "social/googlephotos/CloudGooglePhotosReg.h"
#include "social/imgur/CloudImgurReg.h"
#include "social/instagram/CloudInstagramReg.h"
#include "social/linkedin/CloudLinkedInReg.h"
#include "social/picasa/CloudPicasaReg.h"
#include "social/twitter/CloudTwitterReg.h"
#include "social/youtube/CloudYouTubeReg.h"
#include "support/PaletteConformance.h"

namespace nephora::test {
namespace {

// Each row gives a module's display name, the address of its Register function and two one-name
// lists: the TWex class and its TWexCustom counterpart. The rows follow the shape PaletteModule
// takes. Putting another social module on the palette takes a row here and its registration header
// among the includes.
const PaletteModule kSocialModules[] = {
    {"Cloudinary", &cloudinary::Register, {"TWexCloudinary"}, {"TWexCustomCloudinary"}},
    {"Facebook", &facebook::Register, {"TWexFacebook"}, {"TWexCustomFacebook"}},
    {"Flickr", &flickr::Register, {"TWexFlickr"}, {"TWexCustomFlickr"}},
    {"FourSquare", &foursquare::Register, {"TWexFourSquare"}, {"TWexCustomFourSquare"}},
    {"GooglePhotos", &googlephotos::Register, {"TWexGooglePhotos"}, {"TWexCustomGooglePhotos"}},
    {"Imgur", &imgur::Register, {"TWexImgur"}, {"TWexCustomImgur"}},
    {"Instagram", &instagram::Register, {"TWexInstagram"}, {"TWexCustomInstagram"}},
    {"LinkedIn", &linkedin::Register, {"TWexLinkedIn"}, {"TWexCustomLinkedIn"}},
    {"Picasa", &picasa::Register, {"TWexPicasa"}, {"TWexCustomPicasa"}},
    {"Twitter", &twitter::Register, {"TWexTwitter"}, {"TWexCustomTwitter"}},
    {"YouTube", &youtube::Register, {"TWexYouTube"}, {"TWexCustomYouTube"}},
};

// ValuesIn runs every PaletteRegistration test once per row, and PaletteModuleName names each
// instance under the Social prefix, so a failure points at its module. GoogleTest rejects two
// instances with the same name, so each row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Social, PaletteRegistration, ::testing::ValuesIn(kSocialModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
