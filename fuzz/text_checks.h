// SPDX-License-Identifier: MIT
#pragma once
// Checks on the text the harnesses see: strict UTF-8, one JSON value (RFC 8259 grammar), the
// compact form's lack of white space and the pretty form's layout.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ibtfuzz {

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Calls fn with each
/// code point; returns false at the first malformed sequence.
template <class Fn>
bool for_each_code_point(std::string_view s, Fn&& fn) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      len = 1, c = b0, min = 0;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    fn(c);
    i += len;
  }
  return true;
}

inline bool is_valid_utf8(std::string_view s) {
  return for_each_code_point(s, [](char32_t) {});
}

/// JSON's white space between tokens.
inline bool is_json_space(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

/// Appends the string that opens at text[open] (a quote) to out, through its closing quote or the
/// end of the text; returns the index of the last character appended.
inline std::size_t copy_string(std::string_view text, std::size_t open, std::string& out) {
  std::size_t i = open + 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  const std::size_t last = std::min(i, text.size() - 1);
  out.append(text.substr(open, last + 1 - open));
  return last;
}

/// A small recursive-descent JSON checker (RFC 8259 grammar, nesting limited to 64 levels, more
/// than either document uses).
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : s_(text) {}

  /// True when the whole text is one JSON value (no surrounding white space allowed).
  bool whole_value() {
    if (!value(0)) return false;
    return i_ == s_.size();
  }

 private:
  bool value(int depth) {
    if (depth > 64) return false;
    skip_ws();
    if (i_ >= s_.size()) return false;
    bool ok = false;
    switch (s_[i_]) {
      case '{':
        ok = object(depth);
        break;
      case '[':
        ok = array(depth);
        break;
      case '"':
        ok = string();
        break;
      case 't':
        ok = literal("true");
        break;
      case 'f':
        ok = literal("false");
        break;
      case 'n':
        ok = literal("null");
        break;
      default:
        ok = number();
        break;
    }
    if (ok) skip_ws();
    return ok;
  }
  bool object(int depth) {
    ++i_;
    skip_ws();
    if (peek('}')) return ++i_, true;
    for (;;) {
      skip_ws();
      if (!peek('"') || !string()) return false;
      skip_ws();
      if (!peek(':')) return false;
      ++i_;
      if (!value(depth + 1)) return false;
      if (peek(',')) {
        ++i_;
        continue;
      }
      if (peek('}')) return ++i_, true;
      return false;
    }
  }
  bool array(int depth) {
    ++i_;
    skip_ws();
    if (peek(']')) return ++i_, true;
    for (;;) {
      if (!value(depth + 1)) return false;
      if (peek(',')) {
        ++i_;
        continue;
      }
      if (peek(']')) return ++i_, true;
      return false;
    }
  }
  bool string() {
    ++i_;
    const std::size_t start = i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        const bool ok = is_valid_utf8(s_.substr(start, i_ - start));
        ++i_;
        return ok;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++i_;
        if (i_ >= s_.size()) return false;
        const char e = s_[i_];
        if (e == 'u') {
          if (i_ + 4 >= s_.size()) return false;
          for (int k = 1; k <= 4; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) return false;
          }
          i_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
      ++i_;
    }
    return false;
  }
  bool number() {
    const std::size_t start = i_;
    if (peek('-')) ++i_;
    if (peek('0')) {
      ++i_;
    } else if (digits() == 0) {
      return false;
    }
    if (peek('.')) {
      ++i_;
      if (digits() == 0) return false;
    }
    if (peek('e') || peek('E')) {
      ++i_;
      if (peek('+') || peek('-')) ++i_;
      if (digits() == 0) return false;
    }
    return i_ > start;
  }
  std::size_t digits() {
    std::size_t n = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, ++n;
    return n;
  }
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  void skip_ws() {
    while (i_ < s_.size() && is_json_space(s_[i_])) ++i_;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

inline bool is_json_document(std::string_view text) {
  return JsonChecker(text).whole_value();
}

/// The lines of text (split at LF; a last line without LF counts when it is not empty).
inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  return lines;
}

/// The text without the white space between its tokens (white space inside strings stays).
inline std::string without_layout(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      i = copy_string(text, i, compact);
    } else if (!is_json_space(text[i])) {
      compact.push_back(text[i]);
    }
  }
  return compact;
}

/// The compact form has no white space between its tokens.
inline bool has_white_space_outside_strings(std::string_view text) {
  return without_layout(text).size() != text.size();
}

/// The pretty form of a compact text, laid out token by token: each member and element on its
/// own line indented by `indent` spaces per level, the closing bracket of a container that has
/// items on its own line, empty containers as {} and [], and ": " after each member name.
inline std::string pretty_layout(std::string_view compact, std::size_t indent) {
  std::string text;
  std::size_t depth = 0;
  const auto line_break = [&](std::size_t level) {
    text.push_back('\n');
    text.append(level * indent, ' ');
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    switch (c) {
      case '"':
        i = copy_string(compact, i, text);
        break;
      case '{':
      case '[':
        text.push_back(c);
        if (i + 1 < compact.size() && compact[i + 1] == (c == '{' ? '}' : ']')) {
          text.push_back(compact[++i]);
        } else {
          line_break(++depth);
        }
        break;
      case '}':
      case ']':
        depth = depth > 0 ? depth - 1 : 0;
        line_break(depth);
        text.push_back(c);
        break;
      case ',':
        text.push_back(c);
        line_break(depth);
        break;
      case ':':
        text.append(": ");
        break;
      default:
        text.push_back(c);
    }
  }
  return text;
}

}  // namespace ibtfuzz
