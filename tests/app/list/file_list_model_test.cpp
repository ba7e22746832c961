// The row index of the file list: every row found where it stands after
// inserts, deletes and moves, and many rows removed with one notification.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/list/file_list_model.h"

namespace {

// Records what a view would hear.
struct HeardChanges : FileListListener {
    std::vector<int> deleted;                 // single deletions
    std::vector<std::vector<int>> batches;    // many at once
    void OnRowDeleted(int index) override { deleted.push_back(index); }
    void OnRowsDeleted(const std::vector<int>& indexes) override { batches.push_back(indexes); }
};

std::vector<std::string> Names(const CFileListModel& model) {
    std::vector<std::string> names;
    for (int row = 0; row < model.GetItemCount(); ++row) names.push_back(model.GetItemText(row, COL_FILENAME));
    return names;
}

// Every row is found at its own index, and only there.
void ExpectIndexMatches(const CFileListModel& model) {
    for (int row = 0; row < model.GetItemCount(); ++row)
        EXPECT_EQ(model.FindRow(model.GetRowId(row)), row) << "row " << row;
}

CFileListModel ModelOf(const std::vector<std::string>& names) {
    CFileListModel model;
    for (const std::string& name : names)
        model.SetItemText(model.InsertItem(model.GetItemCount(), "Yes"), COL_FILENAME, name);
    return model;
}

}  // namespace

TEST(FileListModel, RowsAreFoundWhereverTheyMove) {
    CFileListModel model = ModelOf({"a", "b", "c", "d"});
    const RowId c = model.GetRowId(2);

    model.SetItemText(model.InsertItem(1, "Yes"), COL_FILENAME, "x");  // in the middle
    EXPECT_EQ(model.FindRow(c), 3);
    ExpectIndexMatches(model);

    const RowId a = model.GetRowId(0);
    model.DeleteItem(0);
    EXPECT_EQ(model.FindRow(a), -1);
    EXPECT_EQ(model.FindRow(c), 2);
    ExpectIndexMatches(model);

    model.Reorder({3, 2, 1, 0});  // x b c d -> d c b x
    EXPECT_EQ(Names(model), (std::vector<std::string>{"d", "c", "b", "x"}));
    EXPECT_EQ(model.FindRow(c), 1);
    ExpectIndexMatches(model);

    EXPECT_EQ(model.FindRow(0), -1);
    EXPECT_EQ(model.FindRow(9999), -1);
}

TEST(FileListModel, ManyRowsGoInOnePassWithOneNotification) {
    CFileListModel model = ModelOf({"r0", "r1", "r2", "r3", "r4", "r5"});
    model.SetHighlighted(4, true);
    const RowId r1 = model.GetRowId(1), r4 = model.GetRowId(4), r5 = model.GetRowId(5);
    HeardChanges heard;
    model.AddListener(&heard);

    // Any order, repeats and indexes out of range are taken as a set.
    EXPECT_EQ(model.DeleteItems({5, 0, 2, 2, -1, 6}), 3);
    EXPECT_EQ(Names(model), (std::vector<std::string>{"r1", "r3", "r4"}));
    ASSERT_EQ(heard.batches.size(), 1u);
    EXPECT_EQ(heard.batches[0], (std::vector<int>{0, 2, 5}));
    EXPECT_TRUE(heard.deleted.empty());
    EXPECT_TRUE(model.IsHighlighted(2));  // the highlight stays with its row
    EXPECT_EQ(model.FindRow(r1), 0);
    EXPECT_EQ(model.FindRow(r4), 2);
    EXPECT_EQ(model.FindRow(r5), -1);
    ExpectIndexMatches(model);

    EXPECT_EQ(model.DeleteItems({}), 0);
    EXPECT_EQ(heard.batches.size(), 1u);  // nothing went: nothing heard

    model.DeleteAllItems();
    EXPECT_EQ(model.GetItemCount(), 0);
    EXPECT_EQ(heard.batches.size(), 2u);
    EXPECT_EQ(model.FindRow(r1), -1);
    model.RemoveListener(&heard);
}

TEST(FileListModel, ListenersThatKnowOnlySingleDeletionsHearEachRow) {
    struct SinglesOnly : FileListListener {
        std::vector<int> deleted;
        void OnRowDeleted(int index) override { deleted.push_back(index); }
    } heard;
    CFileListModel model = ModelOf({"a", "b", "c", "d"});
    model.AddListener(&heard);
    model.DeleteItems({1, 3});
    EXPECT_EQ(heard.deleted, (std::vector<int>{3, 1}));  // from the last, as one by one
    model.RemoveListener(&heard);
}

TEST(FileListModel, ADeferredCellIsMadeOnceWhenFirstReadAndGoesWithItsRow) {
    CFileListModel model = ModelOf({"a", "b", "c"});
    std::vector<int> made;  // rows whose cell was made, in order
    model.SetCellMaker(COL_KEYWORDS, [&](int row) {
        made.push_back(row);
        return "kw of " + model.GetItemText(row, COL_FILENAME);
    });
    struct Heard : FileListListener {
        int changes = 0;
        void OnRowTextChanged(int) override { ++changes; }
    } heard;
    model.AddListener(&heard);
    for (int row = 0; row < 3; ++row) model.DeferItemText(row, COL_KEYWORDS);
    model.SetItemText(2, COL_KEYWORDS, "set");  // a text set ends the deferral
    model.Reorder({1, 0, 2});                   // b a c: the deferral goes with the row
    EXPECT_TRUE(made.empty());
    // Other columns of the row are read without making it.
    EXPECT_EQ(model.GetItemText(0, COL_FILENAME), "b");
    EXPECT_TRUE(made.empty());

    EXPECT_EQ(model.GetItemText(0, COL_KEYWORDS), "kw of b");
    EXPECT_EQ(model.GetItemText(0, COL_KEYWORDS), "kw of b");
    EXPECT_EQ(model.GetItemText(2, COL_KEYWORDS), "set");
    EXPECT_EQ(made, std::vector<int>{0});
    EXPECT_FALSE(model.IsItemTextDeferred(0, COL_KEYWORDS));
    EXPECT_TRUE(model.IsItemTextDeferred(1, COL_KEYWORDS));
    EXPECT_EQ(heard.changes, 1);  // the set text only: a made cell was its text all along

    // A cell whose maker fails reads empty.
    model.SetCellMaker(COL_KEYWORDS, [](int) -> std::string { throw std::runtime_error("unreadable"); });
    model.DeferItemText(0, COL_KEYWORDS);
    EXPECT_EQ(model.GetItemText(0, COL_KEYWORDS), "");
    model.RemoveListener(&heard);
}
