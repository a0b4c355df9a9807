#include "sesscan/lap_samples.h"

#include <cmath>

#include "telemetry/json_writer.h"
#include "telemetry/numeric.h"

namespace sesscan {

using telemetry::round_to_i32;

LapSample read_lap_sample(telemetry::RecordBytes rec, const SessionChannels& c, double start_time) {
  using namespace telemetry;
  LapSample s;
  const double t = read_f64(rec, c.session_time);
  s.time_ms = saturate_u32(std::round((t - start_time) * 1000.0));
  s.speed = read_f32(rec, c.speed);
  s.lap_dist_pct = read_f32(rec, c.lap_dist_pct);
  s.brake = read_f32(rec, c.brake);
  s.throttle = read_f32(rec, c.throttle);
  s.gear = read_i32(rec, c.gear);
  s.rpm = read_f32(rec, c.rpm);
  s.steering = read_f32(rec, c.steering);
  s.lat_accel = read_f32(rec, c.lat_accel);
  s.long_accel = read_f32(rec, c.long_accel);
  s.lat = read_f64(rec, c.lat);
  s.lon = read_f64(rec, c.lon);
  s.yaw_rate = read_f32(rec, c.yaw_rate);
  s.yaw = read_f32(rec, c.yaw);
  s.clutch = read_f32(rec, c.clutch);
  s.pitch = read_f32(rec, c.pitch);
  s.roll = read_f32(rec, c.roll);
  s.vert_accel = read_f32(rec, c.vert_accel);
  s.abs_active = read_bool(rec, c.abs_active);
  s.tc_active = read_bool(rec, c.tc_active);
  s.drs_status = read_i32(rec, c.drs_status);
  s.fuel_level = read_f32(rec, c.fuel_level);
  for (int w = 0; w < 4; ++w) {
    s.tire_temp[w] = read_f32(rec, c.tire_temp[w]);
    s.tire_wear[w] = read_f32(rec, c.tire_wear[w]);
  }
  return s;
}

SampleRow encode_sample(const LapSample& s) {
  SampleRow row;
  row.ts = s.time_ms;
  row.s = std::roundf(s.speed * 100.0f) / 100.0f;
  row.d = round_to_i32(s.lap_dist_pct * 10000.0f);
  row.b = round_to_i32(s.brake * 10000.0f);
  row.th = round_to_i32(s.throttle * 10000.0f);
  row.g = s.gear;
  row.r = round_to_i32(s.rpm);
  row.st = round_to_i32(s.steering * 1000.0f);
  row.la = round_to_i32(s.lat_accel * 1000.0f);
  row.lo = round_to_i32(s.long_accel * 1000.0f);
  // Inequality, not a range test: a position that is not a number is written (as 0).
  if (s.lat != 0.0 && s.lon != 0.0) {
    row.present |= SampleRow::kGps;
    row.lt = telemetry::saturate_cast<std::int64_t>(std::round(s.lat * 1000000.0));
    row.ln = telemetry::saturate_cast<std::int64_t>(std::round(s.lon * 1000000.0));
  }
  if (std::fabs(s.yaw_rate) > 0.001f) {
    row.present |= SampleRow::kYawRate;
    row.yr = round_to_i32(s.yaw_rate * 1000.0f);
  }
  if (std::fabs(s.yaw) > 0.001f) {
    row.present |= SampleRow::kYaw;
    row.yw = round_to_i32(s.yaw * 1000.0f);
  }
  if (s.clutch > 0.001f) {
    row.present |= SampleRow::kClutch;
    row.cl = round_to_i32(s.clutch * 10000.0f);
  }
  if (std::fabs(s.pitch) > 0.001f) {
    row.present |= SampleRow::kPitch;
    row.pi = round_to_i32(s.pitch * 1000.0f);
  }
  if (std::fabs(s.roll) > 0.001f) {
    row.present |= SampleRow::kRoll;
    row.ro = round_to_i32(s.roll * 1000.0f);
  }
  if (std::fabs(s.vert_accel) > 0.01f) {
    row.present |= SampleRow::kVertAccel;
    row.va = round_to_i32(s.vert_accel * 1000.0f);
  }
  row.fl = static_cast<std::uint8_t>(24 | (s.abs_active ? 1 : 0) | (s.tc_active ? 2 : 0) |
                                     (s.drs_status == 2 ? 4 : 0));
  if (s.fuel_level > 0.0f) {
    row.present |= SampleRow::kFuel;
    row.fu = round_to_i32(s.fuel_level * 10.0f);
  }
  bool any_temp = false;
  bool any_wear = false;
  for (int w = 0; w < 4; ++w) {
    any_temp = any_temp || s.tire_temp[w] > 0.0f;
    any_wear = any_wear || s.tire_wear[w] > 0.0f;
  }
  if (any_temp) {
    row.present |= SampleRow::kTireTemp;
    for (int w = 0; w < 4; ++w) row.tt[w] = round_to_i32(s.tire_temp[w] * 10.0f);
  }
  if (any_wear) {
    row.present |= SampleRow::kTireWear;
    for (int w = 0; w < 4; ++w) row.tw[w] = round_to_i32(s.tire_wear[w] * 1000.0f);
  }
  return row;
}

void SampleArray::write(telemetry::JsonWriter& w) const {
  auto wheels = [&w](const std::int32_t(&values)[4]) {
    w.begin_array();
    for (std::int32_t v : values) w.sint(v);
    w.end_array();
  };
  w.begin_array();
  for (const SampleRow& row : rows_) {
    const auto has = [&row](std::uint16_t bit) { return (row.present & bit) != 0; };
    w.begin_object();
    w.key("b"), w.sint(row.b);
    if (has(SampleRow::kClutch)) w.key("cl"), w.sint(row.cl);
    w.key("d"), w.sint(row.d);
    w.key("fl"), w.uint(row.fl);
    if (has(SampleRow::kFuel)) w.key("fu"), w.sint(row.fu);
    w.key("g"), w.sint(row.g);
    w.key("la"), w.sint(row.la);
    if (has(SampleRow::kGps)) w.key("ln"), w.sint(row.ln);
    w.key("lo"), w.sint(row.lo);
    if (has(SampleRow::kGps)) w.key("lt"), w.sint(row.lt);
    if (has(SampleRow::kPitch)) w.key("pi"), w.sint(row.pi);
    w.key("r"), w.sint(row.r);
    if (has(SampleRow::kRoll)) w.key("ro"), w.sint(row.ro);
    w.key("s"), w.f32(row.s);
    w.key("st"), w.sint(row.st);
    w.key("th"), w.sint(row.th);
    w.key("ts"), w.uint(row.ts);
    if (has(SampleRow::kTireTemp)) w.key("tt"), wheels(row.tt);
    if (has(SampleRow::kTireWear)) w.key("tw"), wheels(row.tw);
    if (has(SampleRow::kVertAccel)) w.key("va"), w.sint(row.va);
    if (has(SampleRow::kYawRate)) w.key("yr"), w.sint(row.yr);
    if (has(SampleRow::kYaw)) w.key("yw"), w.sint(row.yw);
    w.end_object();
  }
  w.end_array();
}

telemetry::Result<LapRecords> read_lap_records(telemetry::IbtFile& file,
                                               const SessionChannels& channels,
                                               const telemetry::LapSpan& span) {
  LapRecords lap;
  const std::uint64_t count = telemetry::span_record_count(span);
  IBT_TRY(telemetry::seek_record(file, span.start_record));
  // The spans come from records the detection pass has read, so the count is bounded by the file.
  lap.samples.reserve(static_cast<std::size_t>(count));
  lap.rows.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    IBT_TRY(telemetry::read_record(file));
    lap.samples.push_back(read_lap_sample(file.record, channels, span.start_time));
    lap.rows.push_back(encode_sample(lap.samples.back()));
  }
  return lap;
}

telemetry::Result<std::vector<OutlineInput>> read_outline_inputs(telemetry::IbtFile& file,
                                                                 const SessionChannels& channels,
                                                                 const telemetry::LapSpan& span) {
  const std::uint64_t count = telemetry::span_record_count(span);
  std::vector<OutlineInput> inputs;
  inputs.reserve(static_cast<std::size_t>(count));
  IBT_TRY(telemetry::seek_record(file, span.start_record));
  for (std::uint64_t i = 0; i < count; ++i) {
    IBT_TRY(telemetry::read_record(file));
    const telemetry::RecordBytes rec(file.record);
    inputs.push_back(OutlineInput{
        telemetry::read_f32(rec, channels.speed), telemetry::read_f32(rec, channels.lap_dist_pct),
        telemetry::read_f32(rec, channels.yaw_rate), telemetry::read_f32(rec, channels.yaw)});
  }
  return inputs;
}

}  // namespace sesscan
