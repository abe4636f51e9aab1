#include "config/comma_text.h"

#include "sys/string_utils.h"

StringList SplitCommaText(const std::string& text) {
  StringList items;
  size_t pos = 0, end = text.size();
  auto skip_blanks = [&] {
    while (pos < end && IsBlank(text[pos])) ++pos;
  };
  skip_blanks();
  while (pos < end) {
    std::string item;
    if (text[pos] == '"') {
      ++pos;
      while (pos < end) {
        if (text[pos] == '"') {
          if (pos + 1 < end && text[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;  // the closing quote
          break;
        }
        item += text[pos++];
      }
    } else {
      while (pos < end && text[pos] != ',' && !IsBlank(text[pos])) item += text[pos++];
    }
    items.push_back(item);
    skip_blanks();
    if (pos < end && text[pos] == ',') {
      ++pos;
      skip_blanks();
    }
  }
  return items;
}
