#include "app/core/count/text_output_callback.h"

#include <cstring>
#include <vector>

#include "app/core/count/count_state.h"
#include "app/core/count/words_inventory.h"

namespace {

bool IsPrintableNonBlank(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

// Bytes of 0x80 and above are word characters; a UTF-8 sequence is one
// character (a lone byte of a single-byte encoding counts on its own too).
int ContinuationBytesAfter(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 3;
    if (lead >= 0xE0) return lead <= 0xEF ? 2 : 0;
    if (lead >= 0xC0) return 1;
    return 0;
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// True when the piece is one UTF-8 sequence of two or more bytes.
bool IsOneMultiByteCharacter(const unsigned char* piece, size_t length) {
    if (length < 2) return false;
    if (static_cast<size_t>(ContinuationBytesAfter(piece[0])) != length - 1) return false;
    for (size_t i = 1; i < length; ++i)
        if (!IsContinuation(piece[i])) return false;
    return true;
}

// Which pieces go into the inventory: not a lone blank, not a line end, and
// of one-character pieces only 0x40-0x7E (letters and a few symbols).
bool BelongsInInventory(const unsigned char* piece, size_t length) {
    if (length == 0) return false;
    if (length == 1) return piece[0] >= 0x40 && piece[0] <= 0x7E;
    if (IsOneMultiByteCharacter(piece, length)) return false;
    if (length == 2 && piece[0] == '\r') return false;
    return true;
}

}  // namespace

void TextOutputCallback(void* /*stream*/, const char* text, int len) {
    if (len <= 0 || !text) return;
    CountState& state = g_countState;

    // A copy of its own, ending at the first NUL byte; the rest stays zero.
    static thread_local std::vector<char> buffer;
    buffer.assign(static_cast<size_t>(len) + 1, '\0');
    size_t length = strnlen(text, static_cast<size_t>(len));
    std::memcpy(buffer.data(), text, length);
    auto* piece = reinterpret_cast<unsigned char*>(buffer.data());

    // Adding may cut a trailing punctuation character; the counting below
    // then sees a NUL there, which counts as nothing.
    if (g_wordsInventory.enabled && BelongsInInventory(piece, length)) AddToWordsInventory(buffer.data());

    if (len == 1 && piece[0] == ' ' && state.spacesAsCharacters) CountUp(state.characters);

    int pendingContinuations = 0;
    for (int i = 0; i < len; ++i) {
        unsigned char c = piece[i];
        if (c >= 0x80) {
            if (IsContinuation(c) && pendingContinuations > 0) {
                --pendingContinuations;
                continue;
            }
            pendingContinuations = ContinuationBytesAfter(c);
            CountUp(state.characters);
            continue;
        }
        pendingContinuations = 0;
        if (IsPrintableNonBlank(c)) {
            CountUp(state.characters);
        } else if (c == ' ' && i != len - 1) {
            if (state.spacesAsCharacters) CountUp(state.characters);
            CountUp(state.words);
        }
    }

    state.textSeen = true;
    if (IsPrintableNonBlank(piece[0]) || piece[0] >= 0x80) {
        state.inWord = true;
    } else if (state.inWord) {
        state.inWord = false;
        CountUp(state.words);
    }
}
