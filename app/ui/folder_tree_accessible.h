// The folder chooser's tree read by screen readers: its shown folders as
// tree items, each with its depth and whether it is opened.
#pragma once

class wxTreeCtrl;

// The tree answers screen readers from now on, for as long as it lives.
void MakeFolderTreeReadable(wxTreeCtrl& tree);
