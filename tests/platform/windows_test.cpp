// SPDX-License-Identifier: MIT
// The Windows side of the platform layer: error codes with the system's own texts, wide paths,
// file identity, and the built tools as child processes (the command line in UTF-16, binary
// standard streams, a closed standard output, a reader that goes away).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
//
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ibt/error.h"
#include "ibt/error_text.h"
#include "sesscan/run.h"
#include "support/test_support.h"
#include "telemetry/console.h"

namespace {

using testing_support::IbtFixture;
using testing_support::read_file;
using testing_support::RunOutput;
using testing_support::TempDir;
using testing_support::VarType;
using testing_support::write_file;

/// The system's text for code, asked of the system here, with the white space at its end removed.
std::string system_text(DWORD code) {
  // FormatMessageW returns the number of wide characters it wrote, or 0 when the system has no
  // text for the code. That count, not a terminator, bounds the conversion below.
  wchar_t buffer[1024];
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, buffer, 1024, nullptr);
  char utf8[4096];
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), utf8, sizeof utf8,
                                         nullptr, nullptr);
  // A failed conversion returns 0, and max keeps a negative size out of the length. An unknown
  // code therefore yields an empty string, which the test below replaces with the tools' own
  // wording.
  std::string text(utf8, static_cast<std::size_t>(std::max(size, 0)));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// Each pair checks both the kind the library assigns to a Windows code and the full describe text,
// whose message must be the system's own text for that code.
TEST(WindowsPlatform, ErrorKindsAndTextsOfWindowsCodes) {
  const std::pair<DWORD, const char*> kinds[] = {
      {ERROR_FILE_NOT_FOUND, "NotFound"},          {ERROR_PATH_NOT_FOUND, "NotFound"},
      {ERROR_ACCESS_DENIED, "PermissionDenied"},   {ERROR_ALREADY_EXISTS, "AlreadyExists"},
      {ERROR_FILE_EXISTS, "AlreadyExists"},        {ERROR_DISK_FULL, "StorageFull"},
      {ERROR_HANDLE_DISK_FULL, "StorageFull"},     {ERROR_INVALID_NAME, "InvalidFilename"},
      {ERROR_WRITE_PROTECT, "ReadOnlyFilesystem"}, {ERROR_FILE_TOO_LARGE, "FileTooLarge"},
      {ERROR_NOT_SUPPORTED, "Unsupported"},        {ERROR_NEGATIVE_SEEK, "InvalidInput"},
      {ERROR_BROKEN_PIPE, "Uncategorized"},        {ERROR_SHARING_VIOLATION, "Uncategorized"},
  };
  for (const auto& [code, kind] : kinds) {
    // os_error takes an int, so the DWORD code is cast before it is passed; the printed code in
    // the expected text uses the same int.
    const int c = static_cast<int>(code);
    EXPECT_STREQ(ibt::os_error_kind(ibt::os_error(c)), kind) << code;
    // Wine has no text for some codes; the tools then say so.
    const std::string text = system_text(code);
    // The tools print "Unknown error N" when the system has no text, so the expected message falls
    // back to that form when system_text returns empty.
    const std::string message = text.empty() ? "Unknown error " + std::to_string(c) : text;
    EXPECT_EQ(ibt::describe(ibt::os_error(c)), "Os { code: " + std::to_string(c) + ", kind: " +
                                                   kind + ", message: \"" + message + "\" }");
  }
  // The streamed form carries the same text.
  EXPECT_EQ(ibt::describe(ibt::streamed_write_error(ibt::os_error(ERROR_DISK_FULL))),
            "Error(\"" + system_text(ERROR_DISK_FULL) + " (os error 112)\", line: 0, column: 0)");
}

/// Two valid laps of 12 s.
IbtFixture two_laps() {
  // The session text gives the fixture a track name; four channels are declared before any record,
  // since add_record fills values by channel name.
  IbtFixture fx;
  fx.layout().session_text = "WeekendInfo:\n TrackDisplayName: Wide Ring\n";
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  // Lap is 1 + i / 4 and LapDistPct is (i % 4) * 0.25, so records 0 to 3 are lap 1 and records 4
  // to 7 are lap 2. For example, record 5 has Lap 2, LapDistPct 0.25 and SessionTime 15, and
  // record 8 alone starts lap 3 at SessionTime 24.
  for (int i = 0; i < 9; ++i) {
    fx.add_record({{"SessionTime", 3.0 * i},
                   {"Lap", 1 + i / 4},
                   {"LapDistPct", (i % 4) * 0.25},
                   {"Speed", 40.0}});
  }
  return fx;
}

// Runs sesscan in this process, with "sesscan" put in front as the program name, so the tests see
// its status, standard output and standard error without starting a child.
RunOutput sesscan(std::vector<std::string> args) {
  args.insert(args.begin(), "sesscan");
  return testing_support::run_captured(sesscan::run, args);
}

TEST(WindowsPlatform, WidePathsOpenAndPrintInUtf8) {
  TempDir dir;
  // The escaped bytes are UTF-8 text, and utf8_path turns them into a path the file system takes.
  // The echo checks below then require the tool to print the path back as the same UTF-8 bytes.
  const std::string folder = dir.file("Zeitnahme \xC3\xBC\xE6\x97\xA5");  // ü, 日
  std::filesystem::create_directory(testing_support::utf8_path(folder));
  const std::string rec = folder + "/Rundenzeit M\xC3\xBCnchen.ibt";
  const std::string out = folder + "/Sitzung M\xC3\xBCnchen.json";
  write_file(rec, two_laps().bytes());
  const RunOutput r = sesscan({rec, "--output", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("Parsing IBT file: " + rec + "\n")) << r.err;
  EXPECT_TRUE(r.err.ends_with("Output written to: " + out + "\nDone!\n")) << r.err;
  EXPECT_TRUE(read_file(out).starts_with("{\n  \"laps\": [")) << "the document, by its wide name";
}

TEST(WindowsPlatform, OutputThatNamesTheRecordingIsRefused) {
  TempDir dir;
  const std::string rec = dir.file("rec.ibt");
  two_laps().write(rec);
  std::filesystem::create_hard_link(rec, dir.file("hard-link.json"));
  const std::string same =
      "Error: Error { kind: InvalidInput, message: \"output file is the input recording\" }\n";
  const std::string before = read_file(rec);
  // The output is named four ways: the same string, a hard link with another name, a path with a
  // "\.\" component, and the name in upper case. The hard link shares only the file's identity, so
  // refusing it needs more than comparing names.
  for (const std::string& output :
       {rec, dir.file("hard-link.json"), dir.path() + "\\.\\rec.ibt", dir.path() + "/REC.IBT"}) {
    const RunOutput r = sesscan({rec, "--quiet", "--output", output});
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_EQ(r.err, same) << output;
  }
  // Every refusal must come before anything is written, so the recording's bytes stay as they
  // were.
  EXPECT_EQ(read_file(rec), before);
}

TEST(WindowsPlatform, PathsLongerThanMaxPath) {
  // Wine takes long paths in either form; this checks that the prefixed form they are given in
  // opens, creates and identifies the same files as the plain form.
  TempDir dir;
  std::string folder = dir.path();
  // Three components of 100 characters each push the path past the 260 characters of MAX_PATH.
  for (const char c : {'a', 'b', 'c'}) folder += "\\" + std::string(100, c);
  std::filesystem::create_directories(testing_support::utf8_path(folder));
  const std::string rec = folder + "\\rec.ibt";
  two_laps().write(rec);
  // The "/../" and "/./" steps lead back into the same folder, so the document must land at
  // folder\session.json, where the next check reads it.
  const std::string out = folder + "/../" + std::string(100, 'c') + "/./session.json";
  const RunOutput r = sesscan({rec, "--quiet", "--output", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_file(folder + "\\session.json").starts_with("{\n  \"laps\": [")) << r.err;
  EXPECT_EQ(
      sesscan({rec, "--quiet", "--output", folder + "/REC.IBT"}).err,
      "Error: Error { kind: InvalidInput, message: \"output file is the input recording\" }\n");
}

// A folder opened as a recording, a missing recording, a folder as output and an output in a
// missing folder each must print the describe line of the matching Windows code.
TEST(WindowsPlatform, FoldersAndMissingFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder.ibt"));
  two_laps().write(dir.file("rec.ibt"));
  const auto line = [](DWORD code) {
    return "Error: " + ibt::describe(ibt::os_error(static_cast<int>(code))) + "\n";
  };
  EXPECT_EQ(sesscan({dir.file("folder.ibt"), "--quiet"}).err, line(ERROR_ACCESS_DENIED));
  EXPECT_EQ(sesscan({dir.file("missing.ibt"), "--quiet"}).err, line(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(sesscan({dir.file("rec.ibt"), "--quiet", "--output", dir.file("folder.ibt")}).err,
            line(ERROR_ACCESS_DENIED));
  EXPECT_EQ(sesscan({dir.file("rec.ibt"), "--quiet", "--output", dir.file("none/out.json")}).err,
            line(ERROR_PATH_NOT_FOUND));
}

// ---- The built tools as child processes --------------------------------------------------------

std::wstring wide(const std::string& utf8) {
  // UTF-16 never needs more code units than UTF-8 has bytes, so size + 1 is enough room. The
  // length is passed explicitly, so no terminator is converted, and the string is cut to the count
  // written, or to empty on failure.
  std::wstring out(utf8.size() + 1, L'\0');
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

// Returns an empty path when IBT_BIN_DIR is unset. The WindowsTools fixture skips in that case, so
// run_tool is not reached with it.
std::string tool_path(const std::string& name) {
  const char* dir = std::getenv("IBT_BIN_DIR");
  return dir == nullptr ? std::string() : std::string(dir) + "/" + name + ".exe";
}

// status is 999 when the process could not be started and 255 when it was terminated after the
// wait timed out; otherwise it is the tool's exit code.
struct Child {
  DWORD status = 0;
  bool timed_out = false;
  std::string out;
  std::string err;
};

// In ReadTenBytes mode the parent reads at most 10 bytes of standard output and then closes its
// end, so that the tool's later writes meet a pipe without a reader.
enum class Stdout { Captured, ReadTenBytes };

/// Runs a tool with a command line given in UTF-16; its standard error is captured, its standard
/// output captured or read for 10 bytes and then closed.
Child run_tool(const std::string& tool, const std::wstring& arguments, Stdout mode) {
  // Both pipes are created inheritable, and then their read ends are excluded from inheritance, so
  // the child holds only the write ends. Closing out_read then leaves no reader at all.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  ::CreatePipe(&out_read, &out_write, &inherit, 0);
  ::CreatePipe(&err_read, &err_write, &inherit, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  // The tool path is quoted because it may contain spaces. CreateProcessW may modify the command
  // line buffer, which is why command.data() is passed instead of a constant string.
  std::wstring command = L"\"" + wide(tool_path(tool)) + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  Child child;
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
    child.status = 999;
    return child;
  }
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  // The parent's copies of the write ends were closed just above, so each ReadFile loop ends once
  // the child exits. Standard error is drained on its own thread so a full error pipe cannot stall
  // the child while standard output is read.
  std::thread err_reader([&] {
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(err_read, buf, sizeof buf, &n, nullptr) && n > 0) child.err.append(buf, n);
  });
  char buf[4096];
  DWORD n = 0;
  // Each read asks for at most limit minus what has already been read, so in ReadTenBytes mode no
  // more than 10 bytes are taken. In Captured mode limit is npos and the loop runs to the end of
  // the pipe.
  const std::size_t limit = mode == Stdout::ReadTenBytes ? 10 : std::string::npos;
  while (child.out.size() < limit &&
         ::ReadFile(out_read, buf,
                    static_cast<DWORD>(std::min(sizeof buf, limit - child.out.size())), &n,
                    nullptr) &&
         n > 0) {
    child.out.append(buf, n);
  }
  ::CloseHandle(out_read);
  // The wait is 60 s; a tool still running after that is terminated with status 255 so the test
  // cannot hang.
  child.timed_out = ::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0;
  if (child.timed_out) ::TerminateProcess(process.hProcess, 255);
  ::GetExitCodeProcess(process.hProcess, &child.status);
  // The thread is joined only after the child has ended, because its last read returns only once
  // the child's error handle is closed.
  err_reader.join();
  ::CloseHandle(err_read);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return child;
}

class WindowsTools : public ::testing::Test {
 protected:
  // The child-process tests need the built tools, which are found through IBT_BIN_DIR, so without
  // it they are skipped.
  void SetUp() override {
    if (std::getenv("IBT_BIN_DIR") == nullptr)
      GTEST_SKIP() << "IBT_BIN_DIR is not set (run through ctest)";
  }
};

TEST_F(WindowsTools, WideCommandLineAndBinaryStreams) {
  TempDir dir;
  const std::string rec = dir.file("Rundenzeit M\xC3\xBCnchen.ibt");
  write_file(rec, two_laps().bytes());
  // The recording's name is passed inside quotes as UTF-16, so the child must decode its wide
  // command line to open the file and to echo the name.
  const Child s = run_tool("sesscan", L"\"" + wide(rec) + L"\"", Stdout::Captured);
  ASSERT_FALSE(s.timed_out);
  EXPECT_EQ(s.status, 0u) << s.err;
  EXPECT_TRUE(s.err.starts_with("Parsing IBT file: " + rec + "\nRecords: 9\n")) << s.err;
  // The child's standard output must match the in-process run byte for byte. The absence of '\r'
  // below shows that neither stream turns line feeds into CR LF.
  EXPECT_EQ(s.out, sesscan({rec, "--quiet"}).out) << "the same bytes as the run function's";
  EXPECT_EQ(s.out.find('\r'), std::string::npos);
  EXPECT_EQ(s.err.find('\r'), std::string::npos);

  const Child r = run_tool("runpick", L"\"" + wide(rec) + L"\" 1", Stdout::Captured);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_TRUE(r.out.ends_with("}\n"));
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST_F(WindowsTools, UnpairedSurrogateBecomesReplacementCharacter) {
  // 0xD800 is a high surrogate with no partner, so it has no UTF-8 form. The tool must print it as
  // U+FFFD, whose bytes are EF BF BD, and then fail with status 1 because no such file exists.
  const Child s =
      run_tool("sesscan", std::wstring(L"\"lap") + wchar_t(0xD800) + L".ibt\"", Stdout::Captured);
  EXPECT_EQ(s.status, 1u);
  EXPECT_TRUE(s.err.starts_with("Parsing IBT file: lap\xEF\xBF\xBD.ibt\n")) << s.err;
}

/// A process without a standard output gets no handle for it (a child started without one; Wine
/// hands its own console on instead, so this is checked on the sink).
TEST(WindowsPlatform, StandardOutputWithoutAHandle) {
  const std::string invalid = ibt::describe(ibt::os_error(ERROR_INVALID_HANDLE));
  // A sink on a handle value of 0 must fail its first write with the same describe text as
  // ERROR_INVALID_HANDLE.
  ibt::FileSink none(ibt::platform::NativeFile{0});
  auto written = none.write("{}\n");
  ASSERT_FALSE(written);
  EXPECT_EQ(ibt::describe(written.error()), invalid);
}

TEST_F(WindowsTools, StandardOutputClosedByItsReader) {
  TempDir dir;
  IbtFixture fx = two_laps();
  // 20000 records make the tool's output far longer than the 10 bytes the parent reads, so the
  // tool is still writing when its reader goes away.
  for (int i = 9; i < 20000; ++i) {
    fx.add_record(
        {{"SessionTime", 3.0 * 2 + 0.001 * i}, {"Lap", 3}, {"LapDistPct", 0.5}, {"Speed", 40.0}});
  }
  // This record changes Lap to 4 after the long run of lap 3 records.
  fx.add_record({{"SessionTime", 100.0}, {"Lap", 4}});
  fx.write(dir.file("long.ibt"));
  for (const auto& [tool, args] : {std::pair<std::string, std::wstring>{"sesscan", L" --quiet"},
                                   std::pair<std::string, std::wstring>{"runpick", L" 3"}}) {
    const Child c =
        run_tool(tool, L"\"" + wide(dir.file("long.ibt")) + L"\"" + args, Stdout::ReadTenBytes);
    EXPECT_FALSE(c.timed_out) << tool;
    // Each tool must exit with 1 after exactly 10 bytes have been read, and the last line of its
    // standard error must be an Os error line.
    EXPECT_EQ(c.status, 1u) << tool << "\n" << c.err;
    EXPECT_EQ(c.out.size(), 10u) << tool;
    const std::string last = testing_support::last_line(c.err);
    // The write error line; its code is the pipe's (ERROR_NO_DATA or ERROR_BROKEN_PIPE).
    EXPECT_TRUE(last.starts_with("Error: Os { code: ") && last.ends_with(" }")) << tool << "\n"
                                                                                << c.err;
  }
}

}  // namespace
