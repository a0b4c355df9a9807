// SPDX-License-Identifier: MIT
#include "session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rng.h"

namespace ibtgen {
namespace {

// Name parts; some carry windows-1252 letters (written as escapes, split so that no escape runs
// into the next letter).
constexpr const char* kHeads[] = {"Kel", "Mar", "Ost", "Vel",  "Bran", "Cor", "Dun",  "Fal",
                                  "Gar", "Hal", "Lin", "Mor",  "Nor",  "Pel", "Quar", "Ros",
                                  "Sal", "Tor", "Ul",  "Val",  "Wes",  "Zel", "Ard",  "Bel",
                                  "Cas", "Eld", "Fen", "Grim", "Hav",  "Ism"};
// Every entry, including the escaped ones, is equally likely when place_name picks from this
// table.
constexpr const char* kTails[] = {"den",
                                  "wick",
                                  "stead",
                                  "ford",
                                  "mont",
                                  "ria",
                                  "ano",
                                  "heim",
                                  "by",
                                  "ton",
                                  "vale",
                                  "rock",
                                  "ville",
                                  "gate",
                                  "haven",
                                  "moor",
                                  "field",
                                  "berg",
                                  "sund",
                                  "lac",
                                  "\xe9"
                                  "e",
                                  "\xe1"
                                  "n",
                                  "\xf6"
                                  "r",
                                  "\xf1"
                                  "a"};
// Each format holds one %s, filled with short_name in make_venue. The result goes through a
// 128-byte buffer, so an overlong name would be cut short.
constexpr const char* kFormats[] = {"%s Raceway",      "%s International Circuit",
                                    "Autodromo di %s", "Circuit de %s",
                                    "%s Motor Park",   "%s Ring",
                                    "Circuito %s",     "%s Park Circuit",
                                    "Autodrom %s"};
// The empty entry means no configuration name. main then prints no parenthesis after the venue
// name.
constexpr const char* kConfigs[] = {
    "Full Course", "Grand Prix", "National", "Club", "International",
    "Long",        "Short",      "East",     "West", ""};
constexpr const char* kSessionTypes[] = {"Offline Testing", "Practice", "Open Practice",
                                         "Lone Qualify", "Warmup"};
constexpr const char* kFirstNames[] = {"Ada",   "Bram",  "Cleo",  "Dario", "Elin",    "Femke",
                                       "Goran", "Hana",  "Ivo",   "Jora",  "Kasimir", "Lene",
                                       "Milo",  "Nadia", "Oskar", "Pia"};
constexpr const char* kLastNames[] = {"Arnhold",
                                      "Berec",
                                      "Castell",
                                      "Dromm",
                                      "Estrada",
                                      "Falk",
                                      "Gruber",
                                      "Holm",
                                      "Ilic",
                                      "Jansen",
                                      ("Kov\xe1"
                                       "cs"),  // split so that the escape ends before "cs"
                                      "Lind",
                                      "Moreau",
                                      "Nyberg"};

// Sector starts move off the even split by up to this share of a sector, and are written with six
// decimals; each lies at least one written step after the one before.
constexpr Interval kSectorShift{-0.3, 0.3};
// Scaling by 1e6 and rounding keeps six decimals, matching the "%.6f" used in session_text.
// kSectorPctStep is one unit of that rounding.
constexpr double kSectorPctScale = 1e6;
constexpr double kSectorPctStep = 1e-6;

std::string format(const char* fmt, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

// Each name costs two draws from the stream, head first and then tail.
std::string place_name(Rng& rng) {
  return std::string(rng.pick(kHeads)) + rng.pick(kTails);
}

}  // namespace

// All values come from one venue stream in this fixed order, so moving or adding a draw changes
// every later value for the same seed. The stream is separate from the session and sector streams,
// so their draws do not shift these.
Venue make_venue(std::uint64_t seed) {
  Rng rng(stream_key(seed, "venue"));
  Venue v;
  v.town = place_name(rng);
  // In 70% of venues the short name is the town; otherwise a second place name is drawn.
  v.short_name = rng.chance(0.7) ? v.town : place_name(rng);
  char buf[128];
  std::snprintf(buf, sizeof buf, rng.pick(kFormats), v.short_name.c_str());
  v.name = buf;
  v.config = rng.pick(kConfigs);
  v.track_id = rng.range(1, 480);
  v.session_type = rng.pick(kSessionTypes);
  return v;
}

// For sectors = 3: start 0 is 0, start 1 is (1 + u) / 3 with u in [-0.3, 0.3), so 0.233333 to
// 0.433333, and start 2 falls in 0.566667 to 0.766667. Sectors = 0 gives an empty list, and the
// first start is always 0.
std::vector<double> sector_starts(std::uint64_t seed, int sectors) {
  Rng rng(stream_key(seed, "sectors"));
  std::vector<double> out;
  for (int i = 0; i < sectors; ++i) {
    double at = i == 0 ? 0.0 : (i + rng.uniform(kSectorShift)) / sectors;
    at = std::round(at * kSectorPctScale) / kSectorPctScale;
    if (!out.empty()) at = std::max(at, out.back() + kSectorPctStep);
    out.push_back(at);
  }
  return out;
}

// The text is built line by line from its own "session" stream. The air density, entry count,
// driver names, car numbers and other entries' cars all come from that stream, in the order
// written.
std::string session_text(const World& world, const Venue& venue, const std::vector<double>& sectors,
                         double session_seconds) {
  Rng rng(stream_key(world.seed, "session"));
  std::string t;
  auto line = [&](const std::string& s) { t += s + "\n"; };
  line("Venue:");
  line(" TrackDisplayName: " + venue.name);
  line(" TrackDisplayNameShort: " + venue.short_name);
  line(" TrackConfigName: " + venue.config);
  line(" TrackID: " + std::to_string(venue.track_id));
  line(" TrackLength: " + format("%.2f km", world.track.length() / 1000.0));
  line(" TrackTurns: " + std::to_string(world.track.corners().size()));
  line(" TrackTown: " + venue.town);
  line(" TrackAirTemp: " + format("%.2f C", world.air_temp));
  line(" TrackAirDensity: " + format("%.3f kg/m^3", rng.uniform(1.12, 1.26)));
  line(" TrackSurfaceTemp: " + format("%.2f C", world.track_temp));
  line(" TrackPitSpeedLimit: " + format("%.2f kph", world.track.pit().speed_limit * 3.6));
  if (world.gps) {
    line(" TrackLatitude: " + format("%.6f deg", world.origin_lat));
    line(" TrackLongitude: " + format("%.6f deg", world.origin_lon));
  }
  line("Run:");
  line(" SessionNum: 0");
  line(" SessionType: " + venue.session_type);
  line(" SessionLength: " + format("%.4f sec", session_seconds));
  line(" SessionStart: " + format("%.4f sec", world.session_offset));
  line("Entries:");
  const std::vector<CarModel>& cars = car_catalogue();
  // others is 1 to 7, and the player is the last entry. For example, others = 3 gives CarIdx 0 to
  // 2 as catalogue cars and CarIdx 3 as the world's car, with PlayerCarIdx 3.
  const int others = rng.range(1, 7);
  line(" PlayerCarIdx: " + std::to_string(others));
  for (int i = 0; i <= others; ++i) {
    const CarModel& car =
        i == others
            ? world.car
            : cars[static_cast<std::size_t>(rng.range(0, static_cast<int>(cars.size()) - 1))];
    line(" - CarIdx: " + std::to_string(i));
    line("   UserName: " + std::string(rng.pick(kFirstNames)) + " " + rng.pick(kLastNames));
    line("   CarNumber: " + std::to_string(rng.range(1, 99)));
    line("   CarScreenName: " + car.name);
    // The short name is the text before the first space, or the whole name when it has none,
    // because substr with npos takes everything.
    line("   CarScreenNameShort: " + car.name.substr(0, car.name.find(' ')));
    line("   CarID: " + std::to_string(car.id));
  }
  // With --sectors 0 the Timing block is left out entirely.
  if (!sectors.empty()) {
    line("Timing:");
    line(" Sectors:");
    for (std::size_t i = 0; i < sectors.size(); ++i) {
      line(" - SectorNum: " + std::to_string(i));
      line("   SectorStartPct: " + format("%.6f", sectors[i]));
    }
  }
  // Pads with NULs to the next multiple of 64 and always adds at least one. For example, 1000
  // bytes become 1024, and 1024 bytes become 1088.
  t.resize((t.size() / 64 + 1) * 64, '\0');
  return t;
}

}  // namespace ibtgen
