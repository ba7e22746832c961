// What the text output device hands over while a page is rendered: the
// page's words, the separators between them and the page end, piece by
// piece. Counts words and characters into the count state and feeds the
// words inventory.
#pragma once

void TextOutputCallback(void* stream, const char* text, int len);
