#pragma once
// Text a person copies from a message into a shell, as one word whatever it holds.
#include <string>

// The text between single quotes, inside which a POSIX shell keeps every byte as it is (spaces,
// "$", "`", "\", line ends) but the quote itself, which is written as '\'' (close the quotes, an
// escaped quote, open them again).
inline std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  return word + "'";
}
