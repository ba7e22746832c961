// The Updater's own templates and strings.
#pragma once

#include "resources/resource_types.h"
#include "updater/updater_ids.h"

const res::ResourceSet& UpdaterResources();

res::DialogTemplate UpdaterAboutTemplate();
res::DialogTemplate UpdaterStatusTemplate();
res::DialogTemplate NewVersionTemplate();
