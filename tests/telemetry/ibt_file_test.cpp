// SPDX-License-Identifier: MIT
#include "ibt/ibt_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "ibt/error_text.h"
#include "support/test_support.h"

namespace {

using namespace ibt;
using testing_support::IbtFixture;
using testing_support::kWithSessionText;
using testing_support::os_error_text;
using testing_support::TempDir;
using testing_support::VarType;

using ibt::describe;

// Each path makes open_ibt_file fail at a different stage. A missing path and a folder fail when
// opened. The file cut at 130 bytes runs out while the header is read. The negative offset is
// refused by the system. os_error_text is given the POSIX text and the Windows code for the same
// failure.
TEST(IbtFile, ErrorFormsFromRealFileOperations) {
  TempDir dir;
  IbtFixture fx;
  fx.add_channel("Speed", VarType::Float);
  fx.add_record({{"Speed", 1.0}});
  fx.write(dir.file("cut.ibt"), 130);  // ends inside the disk header
  IbtFixture neg;
  // The negative offset is written as it stands. It reaches the operating system, which reports
  // code 22, rather than being refused as invalid data.
  neg.layout().channel_header_offset = -5;
  neg.write(dir.file("negative.ibt"));
  std::filesystem::create_directory(dir.file("folder.ibt"));

  struct Case {
    std::string path;
    std::string description;
  };
  const Case cases[] = {
      {dir.file("missing.ibt"),
       os_error_text("Os { code: 2, kind: NotFound, message: \"No such file or directory\" }",
                     testing_support::kWindowsFileNotFound)},
      // Windows refuses to open a folder as a file.
      {dir.file("folder.ibt"),
       os_error_text("Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }",
                     testing_support::kWindowsAccessDenied)},
      {dir.file("cut.ibt"),
       "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }"},
      {dir.file("negative.ibt"),
       os_error_text("Os { code: 22, kind: InvalidInput, message: \"Invalid argument\" }",
                     testing_support::kWindowsNegativeSeek)},
  };
  for (const Case& c : cases) {
    auto file = open_ibt_file(c.path, ibt::OpenOptions{});
    // Every case must fail; file.error() is read only after this check.
    ASSERT_FALSE(file) << c.path;
    EXPECT_EQ(describe(file.error()), c.description) << c.path;
  }
}

TEST(IbtFile, OtherErrorDescriptions) {
  EXPECT_EQ(describe(write_zero()),
            "Error { kind: WriteZero, message: \"failed to write whole buffer\" }");
  EXPECT_EQ(describe(streamed_write_error(write_zero())),
            "Error(\"failed to write whole buffer\", line: 0, column: 0)");
  EXPECT_EQ(describe(invalid_data("say \"hi\" \\ now")),
            "Error { kind: InvalidData, message: \"say \\\"hi\\\" \\\\ now\" }");
}

// Header names match exactly after their surrounding spaces are trimmed, and the first matching
// header is returned. A prefix, a longer name or a different case finds nothing.
TEST(IbtFile, ChannelLookupIsExactAndFirstWins) {
  IbtFixture fx;
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("SpeedMax", VarType::Float);
  fx.add_channel("speed", VarType::Float);
  fx.add_channel("Speed", VarType::Int);  // a second header of the same name
  fx.add_channel("  Gear ", VarType::Int);
  TempDir dir;
  fx.write(dir.file("r.ibt"));
  auto file = open_ibt_file(dir.file("r.ibt"), ibt::OpenOptions{});
  ASSERT_TRUE(file);
  const VarHeader* speed = find_channel(file->channels, "Speed");
  ASSERT_NE(speed, nullptr);
  // Offset 0 is the first header's place, so the earlier "Speed" wins over the later header of the
  // same name.
  EXPECT_EQ(speed->value_offset(), 0);
  EXPECT_EQ(speed->type_code(), 4);
  EXPECT_NE(find_channel(file->channels, "Gear"), nullptr);  // spaces around the name are trimmed
  EXPECT_EQ(find_channel(file->channels, "Spee"), nullptr);
  EXPECT_EQ(find_channel(file->channels, "SPEED"), nullptr);
}

// read_f64 gives 0 unless the channel is declared double. read_f32, read_i32 and read_f64_raw read
// the bytes at the offset whatever the type. read_bool is false for Float and Bitfield channels
// even when their bytes are nonzero.
TEST(IbtFile, ValueReadsByTypeCode) {
  unsigned char rec[16] = {};
  const float f = 1.5f;
  const double d = -2.25;
  const std::int32_t i = 258;
  std::memcpy(rec + 0, &f, 4);
  std::memcpy(rec + 4, &i, 4);
  std::memcpy(rec + 8, &d, 8);
  const RecordBytes r(rec);
  auto h = [](std::int64_t offset, VarType type) {
    return ChannelHandle{offset, static_cast<std::int32_t>(type)};
  };
  // A default handle stands for an absent channel; every reader gives zero or false for it.
  const ChannelHandle absent;

  EXPECT_EQ(read_f32(r, h(0, VarType::Int)), 1.5f);
  EXPECT_EQ(read_f64(r, h(8, VarType::Double)), -2.25);
  EXPECT_EQ(read_f64(r, h(8, VarType::Float)), 0.0);  // not declared double
  EXPECT_EQ(read_f64_raw(r, h(8, VarType::Float)), -2.25);
  EXPECT_EQ(read_i32(r, h(4, VarType::Float)), 258);
  EXPECT_EQ(read_i8(r, h(4, VarType::Int)), 2);  // first byte of 258
  EXPECT_TRUE(read_bool(r, h(4, VarType::Int)));
  EXPECT_TRUE(read_bool(r, h(5, VarType::Bool)));   // byte 1 of 258
  EXPECT_FALSE(read_bool(r, h(6, VarType::Bool)));  // byte 2 of 258
  EXPECT_FALSE(read_bool(r, h(0, VarType::Float)));
  EXPECT_FALSE(read_bool(r, h(4, VarType::Bitfield)));
  EXPECT_EQ(read_f32(r, absent), 0.0f);
  EXPECT_EQ(read_f64_raw(r, absent), 0.0);
  EXPECT_EQ(read_i32(r, absent), 0);
  EXPECT_FALSE(read_bool(r, absent));
  // Offset 12 plus 8 bytes would end at 20, beyond the 16-byte record, so the read gives 0.0.
  EXPECT_EQ(read_f64_raw(r, h(12, VarType::Double)), 0.0);  // would reach past the record
}

// resolve_channel checks a channel against the record length. A missing name is not an error here.
// A channel ending past the record, or a negative record length, is invalid data.
TEST(IbtFile, ChannelThatDoesNotFitOrNegativeRecordLength) {
  TempDir dir;
  IbtFixture fx;
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("Lat", VarType::Double, 4);
  // An 8-byte double fits in 11 bytes only at offset 3 or lower.
  fx.layout().record_length = 11;
  fx.write(dir.file("r.ibt"));
  auto file = open_ibt_file(dir.file("r.ibt"), ibt::OpenOptions{});
  ASSERT_TRUE(file);
  EXPECT_TRUE(resolve_channel(*file, "Speed", ChannelRead::F32));
  EXPECT_TRUE(resolve_channel(*file, "Missing", ChannelRead::F64));
  auto lat = resolve_channel(*file, "Lat", ChannelRead::F64);
  ASSERT_FALSE(lat);
  EXPECT_EQ(
      describe(lat.error()),
      "Error { kind: InvalidData, message: \"channel Lat does not fit in a record of 11 bytes\" }");
  // record_length is changed after opening and is checked again on each call. Speed, accepted
  // above, is now refused.
  file->record_length = -1;
  auto speed = resolve_channel(*file, "Speed", ChannelRead::F32);
  ASSERT_FALSE(speed);
  EXPECT_EQ(describe(speed.error()),
            "Error { kind: InvalidData, message: \"record length is negative\" }");
}

// Session text is read only when asked for. The three bytes before the name and the trailing zero
// bytes are dropped from it.
TEST(IbtFile, SessionTextAndRecordStart) {
  TempDir dir;
  IbtFixture fx;
  fx.add_channel("Speed", VarType::Float);
  // That is 24 bytes: 3 leading bytes, 19 characters and two zero bytes. The explicit length keeps
  // the zeros, which constructing from a C string would cut off.
  fx.layout().session_text = std::string("\xEF\xBB\xBFTrackDisplayName: X\0\0", 24);
  fx.layout().data_offset = 0;
  fx.add_record({{"Speed", 7.0}});
  fx.add_record({{"Speed", 8.0}});
  fx.write(dir.file("r.ibt"));

  auto with_text = open_ibt_file(dir.file("r.ibt"), kWithSessionText);
  ASSERT_TRUE(with_text);
  EXPECT_EQ(with_text->session_text, "TrackDisplayName: X");
  // data_offset 0: records follow the session text for the session tool.
  const auto speed = resolve_channel(*with_text, "Speed", ChannelRead::F32);
  auto second = read_record_at(*with_text, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(read_f32(*second, *speed), 8.0f);
  // Two records were added, so index 2 is one past the last and the read fails.
  EXPECT_FALSE(read_record_at(*with_text, 2));  // past the last record

  // The lap tool takes data_offset as it stands: record 0 starts at position 0.
  auto without = open_ibt_file(dir.file("r.ibt"), ibt::OpenOptions{});
  ASSERT_TRUE(without);
  EXPECT_TRUE(without->session_text.empty());
  EXPECT_EQ(*data_start(*without), 0u);
}

// Lengths of 2147483647 must be weighed against the file's size before reading, so each open ends
// in UnexpectedEof. A negative length is refused as invalid data instead.
TEST(IbtFile, HugeLengthsFailWithoutAllocatingThem) {
  TempDir dir;
  IbtFixture fx;
  fx.layout().session_info_length = 0x7fffffff;
  fx.layout().channel_count = 0x7fffffff;
  fx.write(dir.file("r.ibt"));
  auto file = open_ibt_file(dir.file("r.ibt"), kWithSessionText);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, Error::Kind::UnexpectedEof);

  auto no_text =
      open_ibt_file(dir.file("r.ibt"), ibt::OpenOptions{});  // channel table runs past the end
  ASSERT_FALSE(no_text);
  EXPECT_EQ(no_text.error().kind, Error::Kind::UnexpectedEof);

  IbtFixture neg;
  // A negative length gives InvalidData, not an end-of-file error, when session text is requested.
  neg.layout().session_info_length = -1;
  neg.write(dir.file("n.ibt"));
  auto negative = open_ibt_file(dir.file("n.ibt"), kWithSessionText);
  ASSERT_FALSE(negative);
  EXPECT_EQ(describe(negative.error()),
            "Error { kind: InvalidData, message: \"session information length is negative\" }");
}

// Forty 1000-byte records make 40000 bytes, almost five times the 8192-byte buffer. Several
// records are therefore split between two fills.
TEST(IbtFile, RecordsReadThroughTheBufferAcrossManyRecords) {
  TempDir dir;
  IbtFixture fx;
  fx.add_channel("Lap", VarType::Int);
  fx.layout().record_length = 1000;  // records straddle the 8192-byte buffer
  for (int i = 0; i < 40; ++i) fx.add_record({{"Lap", i}});
  fx.write(dir.file("r.ibt"));
  auto file = open_ibt_file(dir.file("r.ibt"), ibt::OpenOptions{});
  ASSERT_TRUE(file);
  const auto lap = *resolve_channel(*file, "Lap", ChannelRead::I32);
  // Starting at 3 skips records 0 to 2, so the first read is not at the start of the data.
  for (int i = 3; i < 40; ++i) {
    auto record = read_record_at(*file, static_cast<std::uint64_t>(i));
    ASSERT_TRUE(record);
    EXPECT_EQ(read_i32(*record, lap), i);
  }
  auto back = read_record_at(*file, 20);  // a seek back drops what the buffer held
  ASSERT_TRUE(back);
  EXPECT_EQ(read_i32(*back, lap), 20);
}

}  // namespace
