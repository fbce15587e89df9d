#pragma once
// The Tabulo client module: the classes in which the hosted table service hands its columns,
// records and files to the application.

#include "datastores/tabulo/CloudTabuloRecords.h"
