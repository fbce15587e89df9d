#pragma once
// The flat drawing and imaging interface, whole: sessions, images and encoders, drawing
// surfaces, matrices, brushes, pens, paths and regions, text, image attributes and property
// items (a stand-in over Cairo, Pango, the picture codecs and exiv2).

#include "platform/gdiplus/GdiPlusAttributes.h"
#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImaging.h"
#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusPath.h"
#include "platform/gdiplus/GdiPlusProperties.h"
#include "platform/gdiplus/GdiPlusPen.h"
#include "platform/gdiplus/GdiPlusRegion.h"
#include "platform/gdiplus/GdiPlusSession.h"
#include "platform/gdiplus/GdiPlusStream.h"
#include "platform/gdiplus/GdiPlusText.h"
#include "platform/gdiplus/GdiPlusTypes.h"
