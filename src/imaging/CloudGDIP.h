#pragma once
// Drawing wrapper classes over the flat drawing interface (platform/gdiplus): one class per
// kind of object, each owning one native handle and keeping the most recent failure of the
// calls made through it, and the module's drawing session. One thread at a time.

#include "imaging/CloudGDIPBase.h"
#include "imaging/CloudGDIPBrush.h"
#include "imaging/CloudGDIPDraw.h"
#include "imaging/CloudGDIPGraphics.h"
#include "imaging/CloudGDIPHeaders.h"
#include "imaging/CloudGDIPImage.h"
#include "imaging/CloudGDIPPicture.h"
#include "imaging/CloudGDIPRoutines.h"
#include "imaging/CloudGDIPText.h"
