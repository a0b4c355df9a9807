#pragma once
// The fuzz harnesses: one function per entry point that takes arbitrary bytes, runs the entry
// point on them and checks what it promises. Each returns an empty string when every check held
// and a description of the broken promise otherwise. The libFuzzer targets (fuzz/fuzz_target.cpp)
// abort on a description; the replay test of the normal suite
// (tests/robustness/replay_test.cpp) reports it. Header-only, so that both builds share it.

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "runpick/run.h"
#include "sesscan/run.h"
#include "telemetry/float_text.h"
#include "telemetry/session_info.h"
#include "telemetry/text_decode.h"
#include "telemetry/text_sink.h"

namespace ibtfuzz {

using Bytes = std::span<const std::uint8_t>;

// ---- Checks on text ---------------------------------------------------------------------------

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
  std::size_t position() const { return i_; }

 private:
  bool value(int depth) {
    if (depth > 64) return false;
    skip_ws();
    if (i_ >= s_.size()) return false;
    bool ok = false;
    switch (s_[i_]) {
      case '{': ok = object(depth); break;
      case '[': ok = array(depth); break;
      case '"': ok = string(); break;
      case 't': ok = literal("true"); break;
      case 'f': ok = literal("false"); break;
      case 'n': ok = literal("null"); break;
      default: ok = number(); break;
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
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

inline bool is_json_document(std::string_view text) { return JsonChecker(text).whole_value(); }

/// The compact form has no white space between its tokens.
inline bool has_white_space_outside_strings(std::string_view text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      return true;
    }
  }
  return false;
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

// ---- Files ------------------------------------------------------------------------------------

/// One scratch folder per process for the recording and the output file, removed at exit.
class ScratchDir {
 public:
  static ScratchDir& instance() {
    static ScratchDir dir;
    return dir;
  }
  std::string recording() const { return path_ + "/recording.ibt"; }
  std::string output() const { return path_ + "/output.json"; }

  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove(recording(), ec);
    std::filesystem::remove(output(), ec);
    std::filesystem::remove(path_, ec);
  }

 private:
  ScratchDir() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // A folder of this process's own: the name holds the address of a local, tried until new.
    for (std::uintptr_t n = reinterpret_cast<std::uintptr_t>(&ec);; ++n) {
      const std::filesystem::path dir = base / ("ibt-fuzz-" + std::to_string(n % 1000000007));
      if (std::filesystem::create_directory(dir, ec)) {
        path_ = dir.string();
        return;
      }
      if (ec) {
        std::fprintf(stderr, "ibt fuzz: cannot create a folder under %s: %s\n", base.string().c_str(),
                     ec.message().c_str());
        std::abort();
      }
    }
  }
  std::string path_;
};

/// Replaces the file at path with bytes; aborts when that is impossible (a broken harness, not
/// a finding).
inline void write_whole_file(const std::string& path, Bytes bytes) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) {
    std::fprintf(stderr, "ibt fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

/// The whole file, or nothing when it does not exist.
inline std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// ---- The run harnesses ------------------------------------------------------------------------

/// How the command line is chosen from the recording itself, from header bytes that neither tool
/// reads, so that every input is a plain recording and the fixture's defaults give the plain
/// command line:
///   byte 0, bit 0x10: sesscan --quiet
///   byte 0, bit 0x20: sesscan --output <scratch>/output.json
///   byte 0, bit 0x40: sesscan --output <the recording itself> (must be refused)
///   bytes 12 to 15:   runpick's lap number minus 1 (signed 32-bit, wrapping)
struct CommandChoice {
  bool quiet = false;
  bool output_file = false;
  bool output_is_input = false;
  std::int32_t lap = 1;
};

inline CommandChoice command_choice(Bytes data) {
  CommandChoice c;
  if (!data.empty()) {
    c.quiet = (data[0] & 0x10) != 0;
    c.output_file = (data[0] & 0x20) != 0;
    c.output_is_input = (data[0] & 0x40) != 0;
  }
  if (data.size() >= 16) {
    std::uint32_t v;
    std::memcpy(&v, data.data() + 12, 4);
    c.lap = static_cast<std::int32_t>(v + 1u);
  }
  return c;
}

/// Checks the promise common to both tools: status 0 or 1; standard error never has an error line
/// before its last line; after status 1, nothing on standard output.
inline std::string check_common(int status, const std::string& out, const std::string& err) {
  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  const std::vector<std::string_view> lines = lines_of(err);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].starts_with("Error:")) return "an error line that is not the last line of stderr";
  }
  if (!err.empty() && err.back() != '\n') return "stderr does not end with a line feed";
  if (!is_valid_utf8(err)) return "stderr is not valid UTF-8";
  if (status == 1 && !out.empty()) return "stdout written by a failed run";
  return {};
}

/// The last line of err, or an empty view.
inline std::string_view last_line(const std::string& err) {
  const std::vector<std::string_view> lines = lines_of(err);
  return lines.empty() ? std::string_view() : lines.back();
}

/// A recording whose bytes differ after a run was damaged by it.
inline std::string check_recording_intact(const std::string& path, Bytes data) {
  const std::optional<std::string> after = read_whole_file(path);
  if (!after || after->size() != data.size() ||
      (!data.empty() && std::memcmp(after->data(), data.data(), data.size()) != 0)) {
    return "the recording was changed by the run";
  }
  return {};
}

/// sesscan on the bytes as a recording.
inline std::string sesscan_run(Bytes data) {
  ScratchDir& dir = ScratchDir::instance();
  const CommandChoice choice = command_choice(data);
  write_whole_file(dir.recording(), data);
  std::error_code ec;
  std::filesystem::remove(dir.output(), ec);

  std::vector<std::string> args{"sesscan", dir.recording()};
  if (choice.output_is_input) {
    args.insert(args.end(), {"--output", dir.recording()});
  } else if (choice.output_file) {
    args.insert(args.end(), {"--output", dir.output()});
  }
  if (choice.quiet) args.emplace_back("--quiet");

  telemetry::StringSink out;
  telemetry::StringSink err;
  const int status = sesscan::run(args, telemetry::Console{out, err});

  if (std::string problem = check_common(status, out.text(), err.text()); !problem.empty()) return problem;
  if (std::string problem = check_recording_intact(dir.recording(), data); !problem.empty()) {
    return problem;
  }
  const bool to_file = choice.output_is_input || choice.output_file;
  if (status == 1) {
    if (!last_line(err.text()).starts_with("Error: ")) return "failed run without an error line";
    if (choice.output_is_input && err.text().find("Output written") != std::string::npos) {
      return "output written over the recording";
    }
    return {};
  }
  if (choice.output_is_input) return "output over the recording was not refused";
  if (choice.quiet && !err.text().empty()) return "--quiet run wrote to stderr";
  if (!choice.quiet && !err.text().ends_with("Done!\n")) return "successful run does not end with Done!";
  if (to_file) {
    if (!out.text().empty()) return "stdout written although --output was given";
    const std::optional<std::string> doc = read_whole_file(dir.output());
    if (!doc) return "no output file after a successful run";
    if (!is_json_document(*doc)) return "the output file is not one JSON document";
  } else {
    const std::string& text = out.text();
    if (!text.ends_with("}\n")) return "stdout does not end with the document and one line feed";
    if (!is_json_document(std::string_view(text).substr(0, text.size() - 1))) {
      return "stdout is not one JSON document";
    }
  }
  return {};
}

/// runpick on the bytes as a recording, with the lap number the header bytes choose.
inline std::string runpick_run(Bytes data) {
  ScratchDir& dir = ScratchDir::instance();
  const CommandChoice choice = command_choice(data);
  write_whole_file(dir.recording(), data);
  const std::vector<std::string> args{"runpick", dir.recording(), std::to_string(choice.lap)};

  telemetry::StringSink out;
  telemetry::StringSink err;
  const int status = runpick::run(args, telemetry::Console{out, err});

  if (std::string problem = check_common(status, out.text(), err.text()); !problem.empty()) return problem;
  if (std::string problem = check_recording_intact(dir.recording(), data); !problem.empty()) {
    return problem;
  }
  const std::string& text = out.text();
  if (status == 1) {
    if (last_line(err.text()).starts_with("Error: ")) return {};
    // The lap was not found: the listing is the whole of stderr.
    const std::string head = "Lap " + std::to_string(choice.lap) + " not found or invalid. Available laps:\n";
    if (!err.text().starts_with(head)) return "failed run with neither an error line nor the lap listing";
    for (std::string_view line : lines_of(std::string_view(err.text()).substr(head.size()))) {
      if (!line.starts_with("  Lap ")) return "a lap listing line of another form";
    }
    return {};
  }
  if (!text.ends_with("}\n")) return "stdout does not end with the document and one line feed";
  if (!is_json_document(std::string_view(text).substr(0, text.size() - 1))) {
    return "stdout is not one JSON document";
  }
  if (has_white_space_outside_strings(text.substr(0, text.size() - 1))) {
    return "white space in the compact document";
  }
  return {};
}

// ---- The pure functions -----------------------------------------------------------------------

/// decode_ibt_text: valid UTF-8, no White_Space at either end, the same text twice, and plain
/// ASCII without a byte-order mark comes back as it was (less end NULs and white space).
inline std::string decode_text(Bytes data) {
  const std::string text = telemetry::decode_ibt_text(data);
  std::vector<char32_t> cps;
  if (!for_each_code_point(text, [&](char32_t c) { cps.push_back(c); })) return "decoded text is not valid UTF-8";
  if (!cps.empty() && (telemetry::is_unicode_white_space(cps.front()) ||
                       telemetry::is_unicode_white_space(cps.back()))) {
    return "decoded text has white space at an end";
  }
  if (telemetry::decode_ibt_text(data) != text) return "decoding is not deterministic";
  const bool has_mark = (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) ||
                        (data.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) ||
                                              (data[0] == 0xFE && data[1] == 0xFF)));
  bool ascii = true;
  for (std::uint8_t b : data) ascii = ascii && b < 0x80;
  if (!has_mark && ascii) {
    std::string_view expected(reinterpret_cast<const char*>(data.data()), data.size());
    while (!expected.empty() && expected.back() == '\0') expected.remove_suffix(1);
    const auto ws = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!expected.empty() && ws(expected.front())) expected.remove_prefix(1);
    while (!expected.empty() && ws(expected.back())) expected.remove_suffix(1);
    if (text != expected) return "ASCII text without a mark did not decode to itself";
  }
  return {};
}

/// parse_session_meta on the decoded bytes (and on the bytes themselves when they are UTF-8):
/// never fails, sector boundaries ascending in total order, names valid UTF-8 without line feeds.
inline std::string session_meta(Bytes data) {
  const std::string decoded = telemetry::decode_ibt_text(data);
  const std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
  for (const std::string_view text : {std::string_view(decoded), raw}) {
    if (!is_valid_utf8(text)) continue;
    const telemetry::SessionMeta meta = telemetry::parse_session_meta(text);
    for (const std::string* s : {&meta.track_name, &meta.track_config, &meta.car_name, &meta.session_type}) {
      if (!is_valid_utf8(*s)) return "a session value is not valid UTF-8";
      if (s->find('\n') != std::string::npos) return "a session value spans lines";
      if (text.find(*s) == std::string_view::npos) return "a session value that is not in the text";
    }
    const auto key = [](float f) {
      const auto bits = std::bit_cast<std::int32_t>(f);
      return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
    };
    for (std::size_t i = 1; i < meta.sector_boundaries.size(); ++i) {
      if (key(meta.sector_boundaries[i - 1]) > key(meta.sector_boundaries[i])) {
        return "sector boundaries out of order";
      }
    }
  }
  return {};
}

/// The JSON form of a 64-bit float reads back to the same bits and is a JSON number; the short
/// form of a finite 32-bit float reads back to the same bits.
inline std::string float_text(Bytes data) {
  std::uint8_t bytes[16] = {};
  std::memcpy(bytes, data.data(), std::min(data.size(), sizeof bytes));
  double d;
  float f;
  std::memcpy(&d, bytes, 8);
  std::memcpy(&f, bytes + 8, 4);

  const auto check_double = [](double v) -> std::string {
    if (!std::isfinite(v)) return {};
    char buf[telemetry::kFloatTextMax + 8];
    const std::size_t n = telemetry::format_json_double(v, buf);
    if (n == 0 || n > telemetry::kFloatTextMax) return "JSON float text of bad length";
    const std::string_view text(buf, n);
    if (!is_json_document(text)) return "JSON float text is not a JSON number: " + std::string(text);
    double back = 0.0;
    const auto r = std::from_chars(buf, buf + n, back);
    if (r.ec != std::errc() || r.ptr != buf + n) return "JSON float text does not read back: " + std::string(text);
    if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(v)) {
      return "JSON float text reads back to other bits: " + std::string(text);
    }
    return {};
  };
  if (std::string p = check_double(d); !p.empty()) return p;
  if (std::string p = check_double(static_cast<double>(f)); !p.empty()) return p;

  const std::string s = telemetry::short_f32_text(f);
  if (s.empty() || s.size() > telemetry::kFloatTextMax) return "short float text of bad length";
  if (std::isfinite(f)) {
    float back = 0.0f;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return "short float text does not read back: " + s;
    if (std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(f)) {
      return "short float text reads back to other bits: " + s;
    }
  } else if (s != (std::isnan(f) ? "NaN" : (f < 0 ? "-inf" : "inf"))) {
    return "short text of a special value: " + s;
  }
  return {};
}

// ---- The table --------------------------------------------------------------------------------

struct Target {
  const char* name;
  std::string (*check)(Bytes);
};

inline constexpr Target kTargets[] = {
    {"sesscan_run", sesscan_run},   {"runpick_run", runpick_run}, {"decode_text", decode_text},
    {"session_meta", session_meta}, {"float_text", float_text},
};

inline const Target* find_target(std::string_view name) {
  for (const Target& t : kTargets) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

}  // namespace ibtfuzz
