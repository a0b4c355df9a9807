// SPDX-License-Identifier: MIT
#pragma once
// The channels of a generated recording: the driving channels, and a few hundred further
// channels of every type (scalars and arrays) that fill a record to the 1 to 1.5 KB of a rich
// recording. The further channels carry constants, slow drifts, noise, counters and values
// derived from the driving channels.

#include <cstdint>
#include <vector>

#include "drive.h"
#include "ibtwrite/ibt_writer.h"

namespace ibtgen {

class ChannelSet {
 public:
  ChannelSet(std::uint64_t seed, bool gps);
  const std::vector<ibtwrite::ChannelDef>& defs() const { return defs_; }
  std::int32_t record_length() const { return record_length_; }
  std::size_t filler_count() const { return fillers_.size(); }
  /// Writes the channels that never change; once, before the first record.
  void prepare(ibtwrite::RecordBuffer& rec) const;
  /// Writes the values of one record into rec (which keeps the constants from prepare).
  void fill(const Sample& s, ibtwrite::RecordBuffer& rec) const;

 private:
  enum class Source : int;
  enum class Behaviour { Constant, Linked, Drift, Noise, Counter, Toggle };
  struct Draft;
  struct Driving {
    std::size_t def;  // index into defs_
    Source source;
    int element;
  };
  struct Filler {
    std::size_t def;
    Behaviour behaviour;
    int source;  // driving value a Linked filler follows
    double base, scale;
    double period;  // seconds, for Drift
    std::uint64_t key;
  };
  static double driving_value(const Sample& s, Source source, int element);

  std::vector<ibtwrite::ChannelDef> defs_;
  std::vector<Driving> driving_;
  std::vector<Filler> fillers_;
  std::int32_t record_length_ = 0;
};

}  // namespace ibtgen
