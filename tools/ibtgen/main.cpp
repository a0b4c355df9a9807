// SPDX-License-Identifier: MIT
// ibtgen: writes a realistic IBT recording of a car lapping a generated track, the same bytes for
// the same options. Records are streamed to the file through one large buffer; the header
// carries the final record count, which is known before the first record is written.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels.h"
#include "drive.h"
#include "ibtwrite/ibt_writer.h"
#include "session.h"
#include "telemetry/text_decode.h"

namespace {

using namespace ibtgen;

// The ranges listed here are the ones parse_options enforces. The text goes to stdout for --help
// and to stderr after each usage error.
constexpr const char* kUsage =
    "usage: ibtgen [--laps N | --minutes M] [--in-lap] [--gps] [--sectors N] [--seed N]\n"
    "              [--offset SECONDS] --out PATH\n"
    "\n"
    "Writes an IBT recording of a car lapping a generated track at 60 records per second:\n"
    "it leaves the pit box, crosses the line in the pit lane, drives an out-lap and flying\n"
    "laps, and either returns to the box (--in-lap) or is cut off by the end of the recording.\n"
    "\n"
    "  --laps N          N flying laps after the out-lap (1 to 1000; default 3)\n"
    "  --minutes M       a recording of M minutes instead (up to 1440; decimals allowed)\n"
    "  --in-lap          end with an in-lap and a stop in the pit box\n"
    "  --gps             record latitude and longitude (Lat, Lon)\n"
    "  --sectors N       sectors listed in the session information (0 to 20; default 3)\n"
    "  --seed N          seed for the track, car, driver and every random detail (default 1)\n"
    "  --offset SECONDS  SessionTime of the first record (default 0)\n"
    "  --out PATH        the recording to write\n";

// laps and minutes stay empty unless given. That lets parse_options reject both being given, and
// fill in the default of 3 laps only when neither is.
struct Options {
  std::optional<int> laps;
  std::optional<double> minutes;
  bool in_lap = false;
  bool gps = false;
  int sectors = 3;
  std::uint64_t seed = 1;
  double offset = 0.0;
  std::string out;
};

// Exit status 2 marks a bad command line. main uses 1 for count, create and write failures.
int usage_error(const std::string& problem) {
  std::fprintf(stderr, "ibtgen: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// from_chars rejects leading white space and '+', and reports overflow as an error code. Requiring
// ptr == end rejects trailing text, so "3x" fails. For an unsigned T such as the seed, a leading
// '-' fails too.
template <class T>
bool parse_integer(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// strtod needs a NUL-terminated string, so the view is copied first. errno catches out-of-range
// values and the end check rejects trailing text. isfinite rejects "inf" and "nan", which strtod
// would otherwise accept.
bool parse_decimal(std::string_view text, double& value) {
  if (text.empty()) return false;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  value = std::strtod(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(value);
}

/// Parses the arguments; gives an error text for the usage message, or nothing.
std::optional<std::string> parse_options(int argc, char** argv, Options& o) {
  // An option may be written "--name value" or "--name=value". Only arguments that begin with "--"
  // are split, at the first '=', so "--laps=5" becomes arg "--laps" with inline value "5".
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inline_value;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    // Without an inline value this takes the next argument and advances i past it, so "--out
    // --gps" uses "--gps" as the path rather than as a flag.
    auto value = [&]() -> std::optional<std::string> {
      if (inline_value) return inline_value;
      if (i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    // The two flags take no value, so "--gps=1" is an error rather than being read as "--gps".
    const bool is_flag = arg == "--in-lap" || arg == "--gps";
    if (is_flag && inline_value) return "option " + arg + " takes no value";
    if (arg == "--in-lap") {
      o.in_lap = true;
    } else if (arg == "--gps") {
      o.gps = true;
    } else if (arg == "--laps" || arg == "--minutes" || arg == "--sectors" || arg == "--seed" ||
               arg == "--offset" || arg == "--out") {
      const std::optional<std::string> v = value();
      if (!v) return "option " + arg + " needs a value";
      if (arg == "--laps") {
        int n = 0;
        if (!parse_integer(*v, n) || n < 1 || n > 1000)
          return "--laps takes a whole number from 1 to 1000";
        o.laps = n;
      } else if (arg == "--minutes") {
        double m = 0.0;
        if (!parse_decimal(*v, m) || m <= 0.0 || m > 1440.0)
          return "--minutes takes a number above 0, up to 1440";
        o.minutes = m;
      } else if (arg == "--sectors") {
        int n = 0;
        if (!parse_integer(*v, n) || n < 0 || n > 20)
          return "--sectors takes a whole number from 0 to 20";
        o.sectors = n;
      } else if (arg == "--seed") {
        if (!parse_integer(*v, o.seed))
          return "--seed takes a whole number from 0 to 18446744073709551615";
      } else if (arg == "--offset") {
        if (!parse_decimal(*v, o.offset) || o.offset < 0.0 || o.offset > 1e7) {
          return "--offset takes a number of seconds from 0 to 10000000";
        }
      } else {
        // An empty path can only come from "--out=" or an empty argument.
        if (v->empty()) return "--out needs a path";
        o.out = *v;
      }
    } else {
      // argv[i] is printed rather than arg, so the message shows the argument exactly as typed,
      // including any "=value" part.
      return "unknown argument '" + std::string(argv[i]) + "'";
    }
  }
  // These checks run after the loop, so options may come in any order. A repeated option simply
  // overwrites its earlier value.
  if (o.laps && o.minutes) return "give --laps or --minutes, not both";
  if (o.out.empty()) return "--out is required";
  if (!o.laps && !o.minutes) o.laps = 3;
  return std::nullopt;
}

/// A name as the recording stores it (windows-1252), as UTF-8 for the console.
std::string to_utf8(const std::string& text) {
  // decode_ibt_text takes a span of unsigned bytes, so the string's chars are reinterpreted in
  // place, without a copy.
  return ibt::decode_ibt_text({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

/// The output file, written through one large buffer.
class Output {
 public:
  // A failed fopen still yields an Output, with error_ holding errno. Callers must check ok()
  // before relying on writes.
  explicit Output(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) error_ = errno;
    buffer_.reserve(kBufferSize);
  }
  ~Output() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }
  void write(const std::string& bytes) {
    // A piece larger than the whole buffer is still appended in one go after the flush. The vector
    // then simply grows past the reserved size.
    if (buffer_.size() + bytes.size() > kBufferSize) flush();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  // Once an error is recorded, later flushes drop the buffered bytes without writing them. error_
  // therefore keeps the first failure, and memory does not pile up.
  void flush() {
    if (ok() && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      error_ = errno != 0 ? errno : EIO;
    }
    buffer_.clear();
  }
  // file_ is set to null so the destructor does not close the file a second time. An fclose error
  // is recorded only if no earlier error exists.
  bool close() {
    flush();
    if (file_ != nullptr && std::fclose(file_) != 0 && ok()) error_ = errno != 0 ? errno : EIO;
    file_ = nullptr;
    return ok();
  }

 private:
  // 8 << 20 is 8,388,608 bytes.
  static constexpr std::size_t kBufferSize = std::size_t{8} << 20;
  std::string path_;
  std::FILE* file_;
  std::vector<char> buffer_;
  int error_ = 0;
};

}  // namespace

// --help is looked for before any parsing, so it wins even beside bad options, as in "--laps 0
// --help".
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  Options opt;
  if (const std::optional<std::string> problem = parse_options(argc, argv, opt))
    return usage_error(*problem);

  const World world = make_world(opt.seed, opt.gps, opt.offset);
  // For example, --minutes 1.5 at 60 records per second gives llround(5400.0) = 5400 records. The
  // max keeps very short durations at one record, and -1 marks a lap-count run.
  const std::int64_t fixed_records =
      opt.minutes ? std::max<std::int64_t>(1, std::llround(*opt.minutes * 60.0 * kRecordRate)) : -1;
  const TripPlan plan = opt.minutes ? plan_minutes(world, fixed_records, opt.in_lap)
                                    : plan_laps(world, *opt.laps, opt.in_lap);

  // The record count: fixed by the duration, or found by driving the laps once without writing.
  std::int64_t count = fixed_records;
  // The header needs the count before the first record is written. So a Simulator built from the
  // same world and plan is driven to its end, and the loop below later produces exactly this many
  // records.
  if (count < 0) {
    Simulator dry(world, plan);
    Sample s;
    for (count = 0; !dry.done(); ++count) {
      // The layout stores record_count as a 32-bit integer, so the dry run stops with an error
      // before reaching its limit.
      if (count >= std::numeric_limits<std::int32_t>::max()) {
        std::fprintf(stderr,
                     "ibtgen: the recording would hold more records than a file can count\n");
        return 1;
      }
      dry.next(s);
    }
  }

  const ChannelSet channels(opt.seed, opt.gps);
  const Venue venue = make_venue(opt.seed);
  ibtwrite::IbtLayout layout;
  layout.channels = channels.defs();
  layout.session_text = session_text(world, venue, sector_starts(opt.seed, opt.sectors),
                                     static_cast<double>(count) * kDt);
  layout.record_length = channels.record_length();
  layout.record_count = static_cast<std::int32_t>(count);

  Output out(opt.out);
  if (!out.ok()) {
    std::fprintf(stderr, "ibtgen: cannot create %s: %s\n", opt.out.c_str(),
                 std::strerror(out.error()));
    return 1;
  }
  out.write(ibtwrite::encode_prefix(layout));
  ibtwrite::RecordBuffer record(static_cast<std::size_t>(layout.record_length));
  // The record buffer is prepared once. fill then writes each record's values into it before its
  // bytes are copied out.
  channels.prepare(record);
  Simulator sim(world, plan);
  Sample s;
  int last_lap = -1;
  double lap_start = 0.0, best_lap = 0.0;
  // The loop stops at the first failed write; close() below reports that error.
  for (std::int64_t i = 0; i < count && out.ok(); ++i) {
    sim.next(s);
    channels.fill(s, record);
    out.write(record.bytes());
    // A change of lap number closes the previous lap, whose time runs from its first record to
    // this one's. Only laps 2 and up are timed, since lap 0 runs from the box and lap 1 is the
    // out-lap; the in-lap is excluded too. The lap still running at the end is never closed, so it
    // is never timed.
    if (s.lap != last_lap) {
      const bool timed = last_lap >= 2 && !(plan.in_lap && last_lap == plan.final_lap);
      const double lap_time = s.session_time - lap_start;
      if (timed && (best_lap == 0.0 || lap_time < best_lap)) best_lap = lap_time;
      last_lap = s.lap;
      lap_start = s.session_time;
    }
  }
  if (!out.close()) {
    std::fprintf(stderr, "ibtgen: cannot write %s: %s\n", opt.out.c_str(),
                 std::strerror(out.error()));
    // The incomplete file is deleted so that no truncated recording is left behind.
    std::remove(opt.out.c_str());
    return 1;
  }

  // Counts the record bytes only, not the header prefix.
  const double bytes = static_cast<double>(count) * layout.record_length;
  // Decoded before the parenthesis is added: the decoder trims white space at the ends.
  const std::string config = venue.config.empty() ? "" : " (" + to_utf8(venue.config) + ")";
  std::string best = best_lap > 0.0 ? "best lap " : "no complete flying lap";
  if (best_lap > 0.0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", best_lap);
    best += buf;
  }
  // s still holds the last record, so s.lap is the highest lap reached.
  std::fprintf(
      stderr,
      "ibtgen: wrote %s: %lld records of %d bytes (%.1f MB), %zu channels; %s%s, %.2f km, %s; "
      "laps 0-%d%s, %s%s; seed %llu\n",
      opt.out.c_str(), static_cast<long long>(count), layout.record_length, bytes / 1e6,
      layout.channels.size(), to_utf8(venue.name).c_str(), config.c_str(),
      world.track.length() / 1000.0, world.car.name.c_str(), s.lap,
      plan.in_lap ? " ending in the pits" : "", best.c_str(), opt.gps ? ", GPS" : "",
      static_cast<unsigned long long>(opt.seed));
  return 0;
}
