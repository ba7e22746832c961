// The text callback's counting of words and characters, and the words
// inventory it feeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/count/count_state.h"
#include "app/core/count/text_output_callback.h"
#include "app/core/count/words_inventory.h"

namespace {

// Feeds pieces of text to TextOutputCallback and checks the word and character counts it leaves in
// g_countState and the entries it leaves in g_wordsInventory. Both are globals that carry on from
// piece to piece, which is how a word can run across two pieces. StartFile therefore has to come
// before the first Feed of a case, or the numbers of the case before would be added to. A Pieces
// row holds one input, whether blanks count as characters, and the expected counts.
struct Pieces {
    std::vector<std::string> pieces;
    bool spaces;
    int words;
    int characters;
};

// The length goes along with the data, so a piece with a NUL byte inside reaches the callback at
// its full size.
void Feed(const std::vector<std::string>& pieces) {
    for (const std::string& p : pieces) TextOutputCallback(nullptr, p.data(), static_cast<int>(p.size()));
}

// Sets both inventory switches each time, so no case depends on what an earlier one left in them.
void StartFile(bool spaces, bool inventory, bool filter) {
    g_countState.Reset(spaces);
    g_wordsInventory.Clear();
    g_wordsInventory.enabled = inventory;
    g_wordsInventory.filterPunctuation = filter;
}

// Compares whole words byte by byte, so case matters. A word that was never entered gives 0.
int CountOf(const std::string& word) {
    for (const auto& e : g_wordsInventory.entries)
        if (e.word == word) return e.count;
    return 0;
}

}  // namespace

TEST(TextOutputCallback, WordsAndCharactersOfPieces) {
    // In the first two rows the letters make 5 + 5 = 10 characters; the blank adds one only when
    // spaces is true, and the line end and page end add none.
    const std::vector<Pieces> cases = {
        {{"Hello", " ", "World", "\r\n", "\f"}, false, 2, 10},
        {{"Hello", " ", "World", "\r\n", "\f"}, true, 2, 11},
        {{"Hello", "World", "\r\n"}, false, 1, 10},  // touching words are one
        {{"a b", "\r\n"}, false, 2, 2},
        {{"a b", "\r\n"}, true, 2, 3},
        {{"a ", "\r\n"}, true, 1, 1},                 // a blank ending a piece is no character
        {{"\f"}, false, 0, 0},
        {{"caf\xC3\xA9", "\r\n"}, false, 1, 4},       // a UTF-8 sequence is one character
        {{"\xC3\xA9t\xC3\xA9", "\r\n"}, false, 1, 3}, // and it begins a word
        {{"\xE9t\xE9", "\r\n"}, false, 1, 3},         // single bytes of 0x80 and above count too
        {{"\xE2\x82\xAC", " ", "5", "\r\n"}, false, 2, 2},
        {{std::string("ab\0cd", 5), "\r\n"}, false, 1, 2},  // a piece ends at a NUL byte
    };
    for (const Pieces& c : cases) {
        StartFile(c.spaces, false, false);
        Feed(c.pieces);
        EXPECT_EQ(g_countState.words, c.words) << c.pieces[0];
        EXPECT_EQ(g_countState.characters, c.characters) << c.pieces[0];
        // Holds for the lone page end as well, which has no words and no characters.
        EXPECT_TRUE(g_countState.textSeen);
    }
}

TEST(TextOutputCallback, EmptyPieceChangesNothing) {
    StartFile(true, true, false);
    // The pointer leads to a real letter, so it is the length alone that makes the piece empty.
    TextOutputCallback(nullptr, "x", 0);
    TextOutputCallback(nullptr, "x", -3);
    EXPECT_FALSE(g_countState.textSeen);
    EXPECT_EQ(g_countState.characters, 0);
    EXPECT_EQ(g_wordsInventory.Used(), 0);
}

TEST(WordsInventory, WhichPiecesAreAddedAndHowTheyCount) {
    StartFile(false, true, false);
    for (int page = 0; page < 3; ++page) Feed({"Word", " ", "word", "\r\n", "\f"});
    // Of the single characters, A and @ go in while 7, the comma and the accented letter do not.
    // With Word, word and ab that makes the five entries expected below.
    Feed({"7", ",", "A", "@", " ", "\xC3\xA9", "\r\n", "ab", "\f"});
    EXPECT_EQ(CountOf("Word"), 3);
    EXPECT_EQ(CountOf("word"), 3);
    EXPECT_EQ(CountOf("A"), 1);
    EXPECT_EQ(CountOf("@"), 1);
    EXPECT_EQ(CountOf("ab"), 1);
    EXPECT_EQ(CountOf("7"), 0);
    EXPECT_EQ(CountOf(","), 0);
    EXPECT_EQ(CountOf("\xC3\xA9"), 0);  // one character of 0x80 and above, as in Latin-1
    EXPECT_EQ(g_wordsInventory.Used(), 5);  // no blanks, line ends or page ends
}

TEST(WordsInventory, FilterCutsOneTrailingPunctuationCharacter) {
    struct Case {
        bool inventory, filter;
        int characters;
    };
    // The full stop is dropped from the character count, 4 to 3, only when inventory and filter
    // are both on; the filter alone changes nothing.
    for (const Case& c : {Case{true, true, 3}, Case{false, true, 4}, Case{true, false, 4}}) {
        StartFile(false, c.inventory, c.filter);
        Feed({"end.", "\r\n"});
        EXPECT_EQ(g_countState.characters, c.characters);
        EXPECT_EQ(g_countState.words, 1);
        // With the filter both pieces become the same entry, counted twice; without it \"end.\"
        // and \"end\" stay two entries.
        Feed({"end", "\r\n"});
        if (c.inventory) {
            EXPECT_EQ(CountOf("end"), c.filter ? 2 : 1);
        }
    }

    StartFile(false, true, true);
    Feed({"(word)", " ", "two..", " ", "x.", " ", "\xC3\xA9.", "\r\n"});
    EXPECT_EQ(CountOf("(word"), 1);    // only the closing one goes
    EXPECT_EQ(CountOf("two.."), 1);    // two full stops stay
    EXPECT_EQ(CountOf("x"), 1);
    EXPECT_EQ(CountOf("\xC3\xA9"), 1);  // bytes of 0x80 and above are no punctuation
}

TEST(WordsInventory, FullTableAndLongWords) {
    StartFile(false, true, false);
    // Feeds one distinct word more than the table holds. The check on w10000 names the word left
    // out only while kMaxEntries is 10000, so the two have to change together.
    for (int i = 0; i < WordsInventory::kMaxEntries + 1; ++i) Feed({"w" + std::to_string(i), "\r\n"});
    EXPECT_EQ(g_wordsInventory.Used(), WordsInventory::kMaxEntries);
    EXPECT_EQ(CountOf("w10000"), 0);
    // A full table takes no new words but still counts those it has. The word count goes on
    // regardless: kMaxEntries + 1 from the loop and this one.
    Feed({"w0", "\r\n"});
    EXPECT_EQ(CountOf("w0"), 2);
    EXPECT_EQ(g_countState.words, WordsInventory::kMaxEntries + 2);

    StartFile(false, true, false);
    std::string longWord(300, 'x');
    // The second word has 255 + 2 = 257 characters and differs from the first only after byte 255.
    // Entries are cut there, but the character count takes both words in full.
    Feed({longWord, "\r\n", longWord.substr(0, 255) + "yy", "\r\n"});
    ASSERT_EQ(g_wordsInventory.Used(), 1);
    EXPECT_EQ(g_wordsInventory.entries[0].word, std::string(255, 'x'));
    EXPECT_EQ(g_wordsInventory.entries[0].count, 2);  // equal in their first 255 bytes
    EXPECT_EQ(g_countState.characters, 300 + 257);
}

TEST(WordsInventory, SortsBytesAsUnsignedValues) {
    StartFile(false, true, false);
    // The accented word begins with byte 0xC3, which as a signed char would be negative and sort
    // first. \"alp\" comes before \"alpha\" because it is its beginning.
    Feed({"beta", " ", "Alpha", " ", "alpha", " ", "beta", " ", "\xC3\xA9t\xC3\xA9", " ", "alp", "\r\n"});
    std::vector<std::string> order;
    for (const auto& e : g_wordsInventory.Sorted()) order.push_back(e.word);
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alp", "alpha", "beta", "\xC3\xA9t\xC3\xA9"}));
}
