// The main program's resources.
#pragma once

#include "resources/resource_types.h"
#include "resources/tallyleaf_ids.h"

const res::ResourceSet& TallyleafResources();

// One function per template or table; each lives in a file of its own.
res::DialogTemplate MainDialogTemplate();
res::DialogTemplate AboutDialogTemplate();
res::DialogTemplate SplashDialogTemplate();
res::DialogTemplate OptionsDialogTemplate();
res::DialogTemplate FolderChooserTemplate();
res::DialogTemplate GrayAnalysisTemplate();
res::DialogTemplate ScriptingDialogTemplate();
res::MenuTemplate ScriptMenuTemplate();
res::DialogTemplate ScanDialogTemplate();
res::DialogTemplate DivisionDialogTemplate();
res::DialogTemplate ProcessingDialogTemplate();
res::DialogTemplate UpdateDialogTemplate();
res::MenuTemplate MainMenuTemplate();
res::MenuTemplate ListMenuTemplate();
res::AcceleratorTable MainAccelerators();
