// The file list read by screen readers: a table of the rows the list shows,
// with a cell per column under the column's name.
#pragma once

class CFileListView;
class CFileListModel;

// The view answers screen readers from now on, for as long as it lives.
void MakeFileListReadable(CFileListView& view, CFileListModel& model);
