#pragma once
// Contact photos use the platform's picture holder and graphic classes.

#include "platform/drawing/Images.h"
