// The entry points of the in-process counting library.
#pragma once

#include "app/core/count/count_job.h"

using CountHereFunction = void (*)(const CountJob* job, CountJobResult* result);
using PopplerSettingsFunction = void (*)();

constexpr char kCountHereEntryName[] = "TallyleafCountHere";
constexpr char kMakeSettingsEntryName[] = "TallyleafMakePopplerSettings";
constexpr char kDropSettingsEntryName[] = "TallyleafDropPopplerSettings";
