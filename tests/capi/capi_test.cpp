// SPDX-License-Identifier: MIT
// The C interface: misuse gives a status and a message, never a crash; channel metadata and
// values; laps; both documents byte for byte the tools' output; the hostile recordings of the
// tools' robustness table give the tools' outcome and leave the file as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ibt/ibt_layout.h"
#include "ibt_telemetry.h"
#include "robustness/hostile_recordings.h"
#include "runpick/run.h"
#include "sesscan/run.h"
#include "support/test_support.h"

namespace {

using testing_support::IbtFixture;
using testing_support::TempDir;
using testing_support::VarType;

/// A recording with records 4 s apart: lap 0 of one record, laps 1 and 2 of 40 s and 44 s, lap 3
/// still running at the end. Tyre is an array channel of three floats.
IbtFixture laps_fixture() {
  // Records are 4 s apart, so SessionTime of record i is 4 * i; the later tests read these values
  // back, for example record 5 at 20.0 s and record 11 at 44.0 s.
  IbtFixture fx;
  fx.layout().session_text =
      "WeekendInfo:\n TrackDisplayName: Test Ring\n TrackConfigName: Short\n TrackID: 7\n"
      " TrackLength: 2.50 km\n TrackAirTemp: 21.50 C\nDriverInfo:\n Drivers:\n"
      "   CarScreenName: Test Car\n   CarID: 12\nSplitTimeInfo:\n Sectors:\n"
      " - SectorNum: 0\n   SectorStartPct: 0.000000\n - SectorNum: 1\n   SectorStartPct: "
      "0.500000\n";
  // Channels are numbered in the order they are added: SessionTime is 0 and Speed is 3, the index
  // with_description is given. Ten channels in all, which is the header's channel_count.
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.layout().channels.back().unit = "m/s";
  fx.add_channel("Gear", VarType::Int);
  fx.add_channel("OnPit", VarType::Bool);
  fx.add_channel("Flags", VarType::Bitfield);
  // The test expects element 2 of Tyre at record 2 to be 172, the TyrePad2 value 170 + 2. So the
  // array's two extra elements read the values stored for TyrePad1 and TyrePad2.
  fx.add_channel("Tyre", VarType::Float);  // an array of three: Tyre, then two more floats
  fx.layout().channels.back().count = 3;
  fx.layout().channels.back().unit = "kPa";
  fx.add_channel("TyrePad1", VarType::Float);
  fx.add_channel("TyrePad2", VarType::Float);
  // Lap numbers per record. Lap 1 covers records 1 to 10, so its end_record is 11, the first
  // record of lap 2. Lap 3 runs to the last record, 23, so its end is the record count, 24.
  const int laps[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3};
  for (int i = 0; i < 24; ++i) {
    // Each value is a simple function of i, so any record can be checked by hand. Speed at i = 10
    // is 30 + 2.5 = 32.5, Gear at i = 11 is 11 % 6 = 5, Flags at i = 2 is 0x12 = 18, and Tyre at i
    // = 2 is 152.
    fx.add_record({{"SessionTime", 4.0 * i},
                   {"Lap", laps[i]},
                   {"LapDistPct", 0.04 * (i % 10)},
                   {"Speed", 30.0 + 0.25 * i},
                   {"Gear", i % 6},
                   {"OnPit", i % 2},
                   {"Flags", 0x10 + i},
                   {"Tyre", 150.0 + i},
                   {"TyrePad1", 160.0 + i},
                   {"TyrePad2", 170.0 + i}});
  }
  return fx;
}

/// The bytes of a recording with a description written into the channel header of "Speed".
std::string with_description(const IbtFixture& fx, std::size_t channel, const std::string& text) {
  // The channel headers follow the file header and the disk header. The description field lies
  // kDescription bytes into the channel's header.
  std::string bytes = fx.bytes();
  const std::size_t at = ibt::ibt_header::kSize + ibt::ibt_disk_header::kSize +
                         channel * ibt::ibt_channel_header::kSize +
                         ibt::ibt_channel_header::kDescription;
  // The replaced count equals the text's length, so the file keeps its size. The bytes after the
  // text stay as the fixture wrote them.
  bytes.replace(at, text.size(), text);
  return bytes;
}

// This uses EXPECT, not ASSERT, because the helper returns a value. On failure it returns the
// zeroed handle, which every later call rejects as IBT_ERROR_INVALID_HANDLE.
ibt_recording open_bytes(const std::string& bytes) {
  ibt_recording rec{};
  EXPECT_EQ(ibt_open_memory(bytes.data(), bytes.size(), &rec), IBT_OK) << ibt_last_error();
  return rec;
}

// On failure the mismatch is recorded and index 0 is returned, so the caller goes on with the
// first channel.
std::size_t channel_index(ibt_recording rec, const char* name) {
  std::size_t index = 0;
  EXPECT_EQ(ibt_find_channel(rec, name, &index), IBT_OK) << name;
  return index;
}

// Returning 0 lets the document continue. The stop writer below shows that a nonzero return ends
// it with IBT_ERROR_CALLBACK.
int append(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return 0;
}

// message is filled only when status is not IBT_OK, since ibt_last_error is read right after the
// failing call.
struct Document {
  ibt_status status;
  std::string bytes;
  std::string message;
};

Document session_document(ibt_recording rec) {
  Document d{};
  d.status = ibt_session_document(rec, append, &d.bytes);
  if (d.status != IBT_OK) d.message = ibt_last_error();
  return d;
}

Document lap_document(ibt_recording rec, std::int32_t lap) {
  Document d{};
  d.status = ibt_lap_document(rec, lap, append, &d.bytes);
  if (d.status != IBT_OK) d.message = ibt_last_error();
  return d;
}

// The recording stays open through the argument checks. It is then closed, so the same handle can
// serve for the closed-handle cases.
TEST(CInterface, MisuseGivesAStatusAndAMessage) {
  const std::string bytes = laps_fixture().bytes();
  ibt_recording rec = open_bytes(bytes);
  std::size_t n = 0;
  double value = 0;
  // Null pointers and lengths that do not fit.
  EXPECT_EQ(ibt_open(nullptr, &rec), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_open_memory(nullptr, 10, &rec), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_channel_count(rec, nullptr), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_channel_info(rec, 999, nullptr), IBT_ERROR_INVALID_ARGUMENT);
  ibt_channel info{};
  EXPECT_EQ(ibt_channel_info(rec, 999, &info), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_find_channel(rec, "NoSuchChannel", &n), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(ibt_last_error(), "no channel named NoSuchChannel");
  const std::size_t speed = channel_index(rec, "Speed");
  // Two records need 16 bytes, but the buffer holds one double of 8, so the call is refused.
  EXPECT_EQ(ibt_read_channel(rec, speed, IBT_AS_DOUBLE, 0, 2, &value, sizeof value),
            IBT_ERROR_INVALID_ARGUMENT);
  // With 24 records the indices run from 0 to 23, so first record 24 is past the end even for a
  // count of 1.
  EXPECT_EQ(ibt_read_channel(rec, speed, IBT_AS_DOUBLE, 24, 1, &value, sizeof value),
            IBT_ERROR_INVALID_ARGUMENT);
  // The first record plus the count overflows 64 bits here, and that must still be refused.
  EXPECT_EQ(ibt_read_channel(rec, speed, IBT_AS_DOUBLE, UINT64_MAX, 2, &value, sizeof value),
            IBT_ERROR_INVALID_ARGUMENT);
  // 7 is not one of the conversion constants, so the call gives an invalid argument.
  EXPECT_EQ(ibt_read_channel(rec, speed, 7, 0, 1, &value, sizeof value),
            IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_read_channel(rec, speed, IBT_AS_DOUBLE, 0, 1, nullptr, 8),
            IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_read_channels(rec, nullptr, 1, 0, 1), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_session_document(rec, nullptr, nullptr), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_laps(rec, nullptr, 5, &n), IBT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ibt_session_document_buffer(rec, nullptr, 0, nullptr), IBT_ERROR_INVALID_ARGUMENT);

  // Handles that are not open: zeroed, made up, closed, closed twice, and an old handle of a
  // slot that holds a newer recording.
  EXPECT_EQ(ibt_channel_count(ibt_recording{0}, &n), IBT_ERROR_INVALID_HANDLE);
  EXPECT_EQ(ibt_channel_count(ibt_recording{0x123456789abcdefu}, &n), IBT_ERROR_INVALID_HANDLE);
  EXPECT_EQ(ibt_close(rec), IBT_OK);
  // A second close of the same handle is refused, and a message is still set.
  EXPECT_EQ(ibt_close(rec), IBT_ERROR_INVALID_HANDLE);
  EXPECT_STRNE(ibt_last_error(), "");
  EXPECT_EQ(ibt_channel_count(rec, &n), IBT_ERROR_INVALID_HANDLE);
  EXPECT_EQ(ibt_read_channel(rec, speed, IBT_AS_DOUBLE, 0, 1, &value, sizeof value),
            IBT_ERROR_INVALID_HANDLE);
  EXPECT_EQ(session_document(rec).status, IBT_ERROR_INVALID_HANDLE);
  // The newer recording can take the freed slot, yet its id differs. The stale handle must still
  // be rejected while the newer one works.
  ibt_recording newer = open_bytes(bytes);
  EXPECT_NE(newer.id, rec.id);
  EXPECT_EQ(ibt_channel_count(rec, &n), IBT_ERROR_INVALID_HANDLE);
  EXPECT_EQ(ibt_channel_count(newer, &n), IBT_OK);
  EXPECT_EQ(ibt_close(newer), IBT_OK);
}

TEST(CInterface, HeaderSessionAndChannelMetadata) {
  // Channel 3 is Speed, whose description is then expected as "Vehicle speed".
  const std::string bytes = with_description(laps_fixture(), 3, "Vehicle speed");
  ibt_recording rec = open_bytes(bytes);
  ibt_header header{};
  ASSERT_EQ(ibt_get_header(rec, &header), IBT_OK);
  EXPECT_EQ(header.record_count, 24);
  EXPECT_EQ(header.channel_count, 10);
  std::uint64_t records = 0;
  ASSERT_EQ(ibt_record_count(rec, &records), IBT_OK);
  EXPECT_EQ(records, 24u);

  ibt_session_values values{};
  ASSERT_EQ(ibt_session_values_get(rec, &values), IBT_OK);
  EXPECT_STREQ(values.track_name, "Test Ring");
  EXPECT_STREQ(values.track_config, "Short");
  EXPECT_EQ(values.track_id, 7);
  // "2.50 km" in the session text is read as 2.5.
  EXPECT_FLOAT_EQ(values.track_length_km, 2.5f);
  EXPECT_STREQ(values.car_name, "Test Car");
  EXPECT_EQ(values.car_id, 12);
  EXPECT_FLOAT_EQ(values.air_temp_c, 21.5f);
  ASSERT_EQ(values.sector_count, 2u);
  // Boundary 1 is SectorStartPct of sector 1, which is 0.5.
  EXPECT_EQ(values.sector_boundaries[1], 0.5f);
  const char* text = nullptr;
  std::size_t size = 0;
  ASSERT_EQ(ibt_session_text(rec, &text, &size), IBT_OK);
  EXPECT_EQ(std::string(text, size).substr(0, 12), "WeekendInfo:");

  ibt_channel c{};
  ASSERT_EQ(ibt_channel_info(rec, channel_index(rec, "Speed"), &c), IBT_OK);
  EXPECT_STREQ(c.name, "Speed");
  EXPECT_STREQ(c.unit, "m/s");
  EXPECT_STREQ(c.description, "Vehicle speed");
  EXPECT_EQ(c.type, IBT_TYPE_FLOAT);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(c.value_size, 4u);
  EXPECT_EQ(c.readable, 1);
  ASSERT_EQ(ibt_channel_info(rec, channel_index(rec, "Tyre"), &c), IBT_OK);
  EXPECT_EQ(c.count, 3);
  EXPECT_STREQ(c.unit, "kPa");
  // Tyre was given no description, so it comes back as an empty string.
  EXPECT_STREQ(c.description, "");
  ASSERT_EQ(ibt_channel_info(rec, channel_index(rec, "TyrePad2"), &c), IBT_OK);
  EXPECT_EQ(c.readable, 1);
  ibt_close(rec);
}

TEST(CInterface, ChannelValuesInOnePassEqualRecordByRecordReads) {
  const std::string bytes = laps_fixture().bytes();
  ibt_recording rec = open_bytes(bytes);
  const char* names[] = {"SessionTime", "Lap", "Speed", "Gear", "OnPit", "Flags", "Tyre"};
  // Each buffer holds 24 * 3 doubles, enough for the three-value Tyre channel. The scalar channels
  // use only the first 24.
  std::vector<std::vector<double>> all(7, std::vector<double>(24 * 3));
  std::vector<ibt_channel_read> reads;
  for (std::size_t i = 0; i < 7; ++i)
    reads.push_back(
        {channel_index(rec, names[i]), IBT_AS_DOUBLE, all[i].data(), all[i].size() * 8});
  ASSERT_EQ(ibt_read_channels(rec, reads.data(), reads.size(), 0, 24), IBT_OK) << ibt_last_error();
  for (std::uint64_t r = 0; r < 24; ++r) {
    for (std::size_t i = 0; i < 7; ++i) {
      // Three doubles are room for one record of Tyre. Only one[0] is compared.
      double one[3] = {};
      ASSERT_EQ(ibt_read_channel(rec, reads[i].channel, IBT_AS_DOUBLE, r, 1, one, sizeof one),
                IBT_OK);
      // Array values are laid out record after record, so Tyre's first element of record r is at r
      // * 3.
      EXPECT_EQ(one[0], all[i][i == 6 ? r * 3 : r]) << names[i] << " record " << r;
    }
  }
  EXPECT_EQ(all[0][5], 20.0);
  EXPECT_EQ(all[2][4], 31.0);
  EXPECT_EQ(all[4][3], 1.0);
  EXPECT_EQ(all[5][2], 18.0);
  EXPECT_EQ(all[6][3 * 2 + 0], 152.0);  // an array channel: record after record
  EXPECT_EQ(all[6][3 * 2 + 2], 172.0);

  // As stored: the channel's own type.
  std::vector<float> speed(10);
  // IBT_AS_STORED writes the channel's own float. Record 10 has Speed 30 + 0.25 * 10 = 32.5.
  ASSERT_EQ(ibt_read_channel(rec, channel_index(rec, "Speed"), IBT_AS_STORED, 10, 10, speed.data(),
                             speed.size() * sizeof(float)),
            IBT_OK);
  EXPECT_EQ(speed[0], 32.5f);
  std::vector<std::int32_t> gear(24);
  ASSERT_EQ(ibt_read_channel(rec, channel_index(rec, "Gear"), IBT_AS_STORED, 0, 24, gear.data(),
                             gear.size() * 4),
            IBT_OK);
  EXPECT_EQ(gear[11], 5);
  // Any alignment of the caller's buffer.
  std::vector<unsigned char> unaligned(1 + 24 * sizeof(double));
  // The destination starts one byte past the vector's start, so the doubles are misaligned.
  ASSERT_EQ(ibt_read_channel(rec, channel_index(rec, "Speed"), IBT_AS_DOUBLE, 0, 24,
                             unaligned.data() + 1, 24 * sizeof(double)),
            IBT_OK);
  double fifth = 0;
  // memcpy reads the misaligned double; dereferencing it as a double would be undefined. Record 4
  // has Speed 31.0.
  std::memcpy(&fifth, unaligned.data() + 1 + 4 * sizeof(double), sizeof fifth);
  EXPECT_EQ(fifth, 31.0);
  std::vector<std::uint8_t> pit(24);
  // As stored, a Bool takes one byte per record, so 24 bytes hold all records. Record 1 has 1 % 2
  // = 1.
  ASSERT_EQ(
      ibt_read_channel(rec, channel_index(rec, "OnPit"), IBT_AS_STORED, 0, 24, pit.data(), 24),
      IBT_OK);
  EXPECT_EQ(pit[1], 1);
  ibt_close(rec);
}

TEST(CInterface, LapsAsTheSessionFindsThemAndWhichTheExtractionTakes) {
  const std::string bytes = laps_fixture().bytes();
  ibt_recording rec = open_bytes(bytes);
  std::size_t count = 0;
  // A null buffer with capacity 0 asks for the size. The call reports IBT_ERROR_BUFFER_TOO_SMALL
  // and still sets count.
  EXPECT_EQ(ibt_laps(rec, nullptr, 0, &count), IBT_ERROR_BUFFER_TOO_SMALL);
  ASSERT_EQ(count, 4u);
  std::vector<ibt_lap> laps(count);
  ASSERT_EQ(ibt_laps(rec, laps.data(), laps.size(), &count), IBT_OK);
  // Lap 0: one record, invalid. Laps 1 and 2: 40 s each. Lap 3: the running lap.
  EXPECT_EQ(laps[0].number, 0);
  EXPECT_EQ(laps[0].valid, 0);
  EXPECT_EQ(laps[1].number, 1);
  EXPECT_EQ(laps[1].first_record, 1u);
  // end_record is one past the lap's last record. (44 - 4) s gives 40000 ms.
  EXPECT_EQ(laps[1].end_record, 11u);
  EXPECT_EQ(laps[1].lap_time_ms, 40000u);
  EXPECT_EQ(laps[1].valid, 1);
  EXPECT_EQ(laps[1].extractable, 1);
  EXPECT_EQ(laps[2].number, 2);
  EXPECT_EQ(laps[2].extractable, 1);
  EXPECT_EQ(laps[3].number, 3);
  EXPECT_EQ(laps[3].end_record, 24u);
  EXPECT_EQ(laps[3].extractable, 0);  // the running lap is never extracted
  ibt_close(rec);
}

TEST(CInterface, DocumentsAreTheToolsBytes) {
  TempDir dir;
  const std::string path = dir.file("laps.ibt");
  laps_fixture().write(path);
  const std::string output = dir.file("session.json");
  const auto sesscan_run =
      testing_support::run_captured(sesscan::run, {"sesscan", path, "--output", output, "--quiet"});
  ASSERT_EQ(sesscan_run.status, 0) << sesscan_run.err;

  ibt_recording rec{};
  ASSERT_EQ(ibt_open(path.c_str(), &rec), IBT_OK);
  const Document session = session_document(rec);
  ASSERT_EQ(session.status, IBT_OK) << session.message;
  EXPECT_EQ(session.bytes, testing_support::read_file(output));

  for (int lap : {1, 2}) {
    const auto runpick_run =
        testing_support::run_captured(runpick::run, {"runpick", path, std::to_string(lap)});
    const Document d = lap_document(rec, lap);
    ASSERT_EQ(d.status, IBT_OK) << d.message;
    // runpick prints the lap document on standard output, so the library's bytes must equal that
    // output.
    EXPECT_EQ(d.bytes, runpick_run.out);
  }
  // A lap that is not extracted: its own status, with runpick's listing.
  const auto not_found = testing_support::run_captured(runpick::run, {"runpick", path, "3"});
  const Document missing = lap_document(rec, 3);
  EXPECT_EQ(missing.status, IBT_ERROR_LAP_NOT_FOUND);
  // The library's message must equal runpick's whole standard-error text.
  EXPECT_EQ(missing.message, not_found.err);
  EXPECT_EQ(missing.bytes, "");

  // Into a buffer: the same bytes; a buffer too small reports the size it needs.
  std::vector<char> buffer(session.bytes.size());
  std::size_t size = 0;
  // A 100-byte buffer is too small. The call reports the full size the document needs.
  EXPECT_EQ(ibt_session_document_buffer(rec, buffer.data(), 100, &size),
            IBT_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, session.bytes.size());
  ASSERT_EQ(ibt_session_document_buffer(rec, buffer.data(), buffer.size(), &size), IBT_OK);
  EXPECT_EQ(std::string(buffer.data(), size), session.bytes);

  // A writer that stops: the document ends there.
  int calls = 0;
  // Counts its calls through the context and returns nonzero, so the first chunk ends the
  // document.
  const ibt_write_fn stop = [](void* context, const char*, std::size_t) {
    ++*static_cast<int*>(context);
    return 1;
  };
  EXPECT_EQ(ibt_session_document(rec, stop, &calls), IBT_ERROR_CALLBACK);
  // A single call shows that nothing is written after the writer refuses.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ibt_lap_document(rec, 1, stop, &calls), IBT_ERROR_CALLBACK);
  ibt_close(rec);

  // By path, without opening: a missing file is the tools' error line.
  std::string ignored;
  const std::string gone = dir.file("gone.ibt");
  EXPECT_EQ(ibt_session_document_file(gone.c_str(), append, &ignored), IBT_ERROR_OS);
  const auto sesscan_missing =
      testing_support::run_captured(sesscan::run, {"sesscan", gone, "--quiet"});
  // The tools print the message followed by a newline, while ibt_last_error has none.
  EXPECT_EQ(std::string(ibt_last_error()) + "\n", sesscan_missing.err);
  EXPECT_EQ(ibt_open(gone.c_str(), &rec), IBT_ERROR_OS);
  EXPECT_EQ(std::string(ibt_last_error()) + "\n", sesscan_missing.err);
}

/// Every call on an open recording, with results thrown away: none may crash.
void exercise(ibt_recording rec) {
  std::size_t channels = 0;
  std::uint64_t records = 0;
  ASSERT_EQ(ibt_channel_count(rec, &channels), IBT_OK);
  ASSERT_EQ(ibt_record_count(rec, &records), IBT_OK);
  ibt_header header{};
  (void)ibt_get_header(rec, &header);
  const char* text = nullptr;
  std::size_t size = 0;
  (void)ibt_session_text(rec, &text, &size);
  ibt_session_values values{};
  (void)ibt_session_values_get(rec, &values);
  std::size_t laps = 0;
  std::vector<ibt_lap> lap(64);
  (void)ibt_laps(rec, lap.data(), lap.size(), &laps);
  // The record count and the channel limit cap the buffer sizes. A hostile header can claim huge
  // counts, and these caps keep the allocations small.
  const std::uint64_t n = std::min<std::uint64_t>(records, 4096);
  std::vector<std::vector<double>> buffers;
  std::vector<ibt_channel_read> reads;
  for (std::size_t i = 0; i < std::min<std::size_t>(channels, 64); ++i) {
    ibt_channel c{};
    ASSERT_EQ(ibt_channel_info(rec, i, &c), IBT_OK);
    // Unreadable channels and arrays of more than 64 values are skipped, so no buffer exceeds 4096
    // * 64 doubles.
    if (!c.readable || c.count > 64) continue;
    buffers.emplace_back(static_cast<std::size_t>(n) * static_cast<std::size_t>(c.count));
    reads.push_back({i, IBT_AS_DOUBLE, buffers.back().data(), buffers.back().size() * 8});
  }
  (void)ibt_read_channels(rec, reads.data(), reads.size(), 0, n);
}

// Each case is written to the same path, replacing the previous one. The case's recorded sesscan
// and runpick outcomes are the expected results.
TEST(CInterface, HostileRecordingsGiveTheToolsOutcome) {
  TempDir dir;
  for (const hostile::Case& c : hostile::cases()) {
    const std::string bytes = c.recording();
    const std::string path = dir.file("recording.ibt");
    testing_support::write_file(path, bytes);
    std::string out;
    const ibt_status s = ibt_session_document_file(path.c_str(), append, &out);
    if (c.sesscan.status == 0) {
      EXPECT_EQ(s, IBT_OK) << c.name << ": " << ibt_last_error();
    } else {
      EXPECT_NE(s, IBT_OK) << c.name;
      // On failure the library's message must equal the last line sesscan printed.
      EXPECT_EQ(ibt_last_error(), c.sesscan.last_line) << c.name;
    }
    out.clear();
    const ibt_status l = ibt_lap_document_file(path.c_str(), c.lap, append, &out);
    const std::string message = l == IBT_OK ? "" : ibt_last_error();
    if (c.runpick.status == 0) {
      EXPECT_EQ(l, IBT_OK) << c.name << ": " << message;
    } else if (c.runpick.last_line.starts_with("Error: ")) {
      EXPECT_EQ(message, c.runpick.last_line) << c.name;
    } else {
      // Any other runpick failure is taken as a lap not found. Only its last line is compared with
      // runpick's last line.
      EXPECT_EQ(l, IBT_ERROR_LAP_NOT_FOUND) << c.name;
      EXPECT_EQ(testing_support::last_line(message), c.runpick.last_line) << c.name;
    }
    ibt_recording rec{};
    // Opening may fail for a hostile case. When it succeeds, every query runs on it. When it
    // fails, only a nonempty message is required.
    if (ibt_open(path.c_str(), &rec) == IBT_OK) {
      exercise(rec);
      EXPECT_EQ(ibt_close(rec), IBT_OK);
    } else {
      EXPECT_STRNE(ibt_last_error(), "") << c.name;
    }
    // Reading, documenting and opening must leave the file byte for byte as written.
    EXPECT_EQ(testing_support::read_file(path), bytes) << c.name << ": the recording was changed";
  }
}

}  // namespace
