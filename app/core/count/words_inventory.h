// The words of the file being counted, each with how often it came, in the
// order of their first appearance.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct WordsInventory {
    static constexpr int kMaxEntries = 10000;
    static constexpr size_t kMaxWordLength = 255;

    struct Entry {
        std::string word;
        int count = 0;
    };

    std::vector<Entry> entries;  // the used entries
    bool enabled = false;
    bool filterPunctuation = false;

    void Clear() {
        entries.clear();
        m_index.clear();
    }
    // Takes the entries of an inventory filled elsewhere, in their order.
    void Assign(const std::vector<Entry>& from) {
        Clear();
        for (const Entry& e : from) {
            m_index.emplace(e.word, Used());
            entries.push_back(e);
        }
    }
    int Used() const { return static_cast<int>(entries.size()); }
    // Counts one more of the word, storing it when new and there is room.
    void Add(const std::string& word);
    // The entries ordered by their words, byte by byte as unsigned values.
    std::vector<Entry> Sorted() const;

private:
    std::unordered_map<std::string, int> m_index;  // word -> entry
};

extern WordsInventory g_wordsInventory;

// Adds a word to the inventory. With the punctuation filter on, a single
// trailing punctuation character is cut off in place first.
void AddToWordsInventory(char* word);

// The C locale's punctuation, 0x21-0x2F, 0x3A-0x40, 0x5B-0x60, 0x7B-0x7E;
// bytes of 0x80 and above are word characters.
inline bool IsPunctuationByte(unsigned char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}
