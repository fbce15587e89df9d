#pragma once
// The LinkedIn module: the records its client fills (CloudLinkedInRecords.h).

#include "social/linkedin/CloudLinkedInRecords.h"
