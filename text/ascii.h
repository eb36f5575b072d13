// ASCII case folding: only a to z change, every other byte (code page 437 letters, UTF-8
// sequences) stays as it is, so a name or an answer is raised the same way everywhere.
#pragma once

#include <string>

constexpr int ascii_upper(int c) {
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

inline void raise_ascii(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(ascii_upper(text[i]));
}
inline void raise_ascii(std::string& text) {
    raise_ascii(text.data(), text.size());
}
