#include "app/core/count/words_inventory.h"

#include <algorithm>
#include <climits>
#include <cstring>

WordsInventory g_wordsInventory;

void WordsInventory::Add(const std::string& word) {
    // An entry holds at most 255 bytes: longer words are cut.
    std::string key = word.size() > kMaxWordLength ? word.substr(0, kMaxWordLength) : word;
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        int& count = entries[static_cast<size_t>(it->second)].count;
        if (count < INT_MAX) ++count;
        return;
    }
    if (Used() >= kMaxEntries) return;  // a full table drops new words silently
    m_index.emplace(key, Used());
    entries.push_back({std::move(key), 1});
}

std::vector<WordsInventory::Entry> WordsInventory::Sorted() const {
    std::vector<Entry> sorted = entries;
    // std::string compares its bytes as unsigned values, like memcmp.
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.word < b.word; });
    return sorted;
}

void AddToWordsInventory(char* word) {
    size_t length = std::strlen(word);
    if (g_wordsInventory.filterPunctuation && length >= 2) {
        auto last = static_cast<unsigned char>(word[length - 1]);
        auto before = static_cast<unsigned char>(word[length - 2]);
        if (IsPunctuationByte(last) && !IsPunctuationByte(before)) word[--length] = '\0';
    }
    g_wordsInventory.Add(std::string(word, length));
}
