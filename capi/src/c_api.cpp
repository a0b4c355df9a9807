// SPDX-License-Identifier: MIT
// The C boundary: handles, statuses and messages. Nothing thrown inside crosses it: every entry
// point runs its body through guarded(), which turns an exception into a status.

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "documents.h"
#include "ibt/error_text.h"
#include "ibt_telemetry.h"
#include "recording.h"

namespace ibt_capi {
namespace {

// One message per thread, so a failure on one thread never overwrites the text another thread is
// reading.
thread_local std::string last_error;

// Stores the message and returns the status, so a caller fails in one statement: return fail(...).
ibt_status fail(ibt_status status, std::string message) {
  last_error = std::move(message);
  return status;
}

ibt_status invalid_argument(std::string message) {
  return fail(IBT_ERROR_INVALID_ARGUMENT, std::move(message));
}

/// The status and message of a recording's error: the line the tools print.
ibt_status fail(const ibt::Error& error) {
  // Any kind other than Os, UnexpectedEof and InvalidInput becomes invalid data.
  ibt_status status = IBT_ERROR_INVALID_DATA;
  switch (error.kind) {
    case ibt::Error::Kind::Os:
      status = IBT_ERROR_OS;
      break;
    case ibt::Error::Kind::UnexpectedEof:
      status = IBT_ERROR_UNEXPECTED_EOF;
      break;
    case ibt::Error::Kind::InvalidInput:
      status = IBT_ERROR_INVALID_ARGUMENT;
      break;
    default:
      break;
  }
  // Errors of the interface's use are plain sentences; those of the recording the tools' line.
  if (status == IBT_ERROR_INVALID_ARGUMENT) return fail(status, error.message);
  // Only errors of the recording get the "Error: " prefix, matching the line the tools print.
  return fail(status, "Error: " + ibt::describe(error));
}

/// The status of a tool's error line.
ibt_status status_of_line(const std::string& line) {
  // A document outcome carries only the tool's text, so its status is recovered from the line's
  // prefix; any line matching neither prefix counts as invalid data.
  if (line.starts_with("Error: Os ")) return IBT_ERROR_OS;
  if (line.starts_with("Error: Error { kind: UnexpectedEof")) return IBT_ERROR_UNEXPECTED_EOF;
  return IBT_ERROR_INVALID_DATA;
}

// ---- The handle table -----------------------------------------------------------------------
// A handle is (generation << 32) | (slot + 1). A slot's generation grows each time its recording
// is closed, so an old handle never reaches a recording opened later in the same slot.

struct Slot {
  // A new slot starts at generation 1, so a handle whose high half is 0 never matches it.
  std::uint32_t generation = 1;
  // Null marks a free slot that insert may reuse.
  std::shared_ptr<Recording> recording;
};

std::mutex table_mutex;
// Read and changed only with table_mutex held.
std::vector<Slot>& table() {
  static std::vector<Slot>* slots =
      new std::vector<Slot>();  // never destroyed: no order problem at exit
  return *slots;
}

// Reuses the first free slot: with slots 0 and 1 in use and slot 0 closed once, the next open
// takes slot 0 at generation 2 and returns (2 << 32) | 1.
std::uint64_t insert(std::unique_ptr<Recording> recording) {
  std::lock_guard lock(table_mutex);
  std::vector<Slot>& slots = table();
  std::size_t index = 0;
  while (index < slots.size() && slots[index].recording) ++index;
  if (index == slots.size()) slots.emplace_back();
  slots[index].recording = std::move(recording);
  // Adding 1 to the index keeps the low half nonzero, so the id 0 never names a slot.
  return (static_cast<std::uint64_t>(slots[index].generation) << 32) | (index + 1);
}

/// The slot a handle names, if its generation is the slot's (the table's lock is held).
Slot* slot_of(ibt_recording rec) {
  const std::uint64_t low = rec.id & 0xffffffffu;
  const auto generation = static_cast<std::uint32_t>(rec.id >> 32);
  std::vector<Slot>& slots = table();
  // A low half of 0 (the zeroed handle) or one past the table's end names no slot.
  if (low == 0 || low > slots.size()) return nullptr;
  Slot& slot = slots[low - 1];
  // A handle kept from before a close carries an older generation and is rejected here.
  return slot.generation == generation ? &slot : nullptr;
}

// Returns a copy of the shared pointer, so the recording stays alive for the whole call even if
// another thread closes the handle meanwhile.
std::shared_ptr<Recording> find(ibt_recording rec) {
  std::lock_guard lock(table_mutex);
  Slot* slot = slot_of(rec);
  return slot != nullptr ? slot->recording : nullptr;
}

bool remove(ibt_recording rec) {
  std::shared_ptr<Recording> closing;  // released after the table's lock
  std::lock_guard lock(table_mutex);
  Slot* slot = slot_of(rec);
  // A matching generation on an empty slot is refused too, so closing twice fails.
  if (slot == nullptr || !slot->recording) return false;
  // The slot is free at once, while the recording itself lives on until every call still holding
  // it returns.
  closing = std::move(slot->recording);
  // Generation 0 is skipped so that a zeroed handle of slot 1 never matches.
  if (++slot->generation == 0) slot->generation = 1;
  return true;
}

// The one message for every unknown, stale or closed handle.
ibt_status invalid_handle() {
  return fail(IBT_ERROR_INVALID_HANDLE, "the recording is not open (closed, or never opened)");
}

/// Runs body, turning anything thrown into a status.
template <class Body>
ibt_status guarded(Body body) noexcept {
  // Nothing may leave a noexcept function, so every exception ends here as a status.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return fail(IBT_ERROR_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    // Building the message can itself throw (for example bad_alloc); the status is then returned
    // without a new message.
    try {
      return fail(IBT_ERROR_INTERNAL, std::string("internal error: ") + e.what());
    } catch (...) {
      return IBT_ERROR_INTERNAL;
    }
  } catch (...) {
    // For exceptions not derived from std::exception only the status is returned; last_error keeps
    // its earlier text.
    return IBT_ERROR_INTERNAL;
  }
}

/// Runs body with the recording of rec locked.
template <class Body>
ibt_status with_recording(ibt_recording rec, Body body) noexcept {
  // The table's lock is held only inside find; the body then runs under the recording's own mutex,
  // so a slow call on one recording blocks neither opens, closes nor calls on other recordings.
  return guarded([&]() -> ibt_status {
    std::shared_ptr<Recording> recording = find(rec);
    if (!recording) return invalid_handle();
    std::lock_guard lock(recording->mutex);
    return body(*recording);
  });
}

// Failed outcomes carry the tool's error line, whose prefix picks the status; the message is kept
// as it is.
ibt_status document_status(const DocumentOutcome& outcome) {
  switch (outcome.kind) {
    case DocumentOutcome::Kind::Written:
      return IBT_OK;
    case DocumentOutcome::Kind::Stopped:
      return fail(IBT_ERROR_CALLBACK, outcome.message);
    case DocumentOutcome::Kind::LapNotFound:
      return fail(IBT_ERROR_LAP_NOT_FOUND, outcome.message);
    case DocumentOutcome::Kind::Failed:
      break;
  }
  return fail(status_of_line(outcome.message), outcome.message);
}

// A callback result of 0 means go on; any other value makes the writer return false, which stops
// the document.
DocumentWriter callback_writer(ibt_write_fn write, void* context) {
  return [write, context](std::string_view bytes) {
    return write(context, bytes.data(), bytes.size()) == 0;
  };
}

/// Collects a document into a caller's buffer, counting what does not fit.
struct BufferWriter {
  char* buffer;
  std::size_t capacity;
  std::size_t size = 0;
  // Copies only what still fits but counts every byte and never asks to stop, so the full size is
  // known: with capacity 10 and pieces of 6 and 8 bytes it copies 6 then 4 and ends with size 14.
  DocumentWriter writer() {
    return [this](std::string_view bytes) {
      if (size < capacity) {
        const std::size_t n = std::min(bytes.size(), capacity - size);
        std::memcpy(buffer + size, bytes.data(), n);
      }
      size += bytes.size();
      return true;
    };
  }
  // The size is reported even on failure; the buffer-too-small status replaces only IBT_OK, so an
  // earlier failure's status and message win.
  ibt_status finish(ibt_status status, std::size_t* out) {
    *out = size;
    if (status == IBT_OK && size > capacity)
      return fail(IBT_ERROR_BUFFER_TOO_SMALL, "the document takes " + std::to_string(size) +
                                                  " bytes, the buffer " + std::to_string(capacity));
    return status;
  }
};

// Flags become 0 or 1 for the C struct; the lap time comes from span_lap_time_ms.
void fill_lap(const LapInfo& info, ibt_lap* out) {
  out->number = info.span.lap_number;
  out->first_record = info.span.start_record;
  out->end_record = info.span.end_record;
  out->start_time = info.span.start_time;
  out->end_time = info.span.end_time;
  out->lap_time_ms = ibt::span_lap_time_ms(info.span);
  out->valid = info.valid ? 1 : 0;
  out->extractable = info.extractable ? 1 : 0;
}

}  // namespace
}  // namespace ibt_capi

using namespace ibt_capi;

extern "C" {

IBT_API const char* ibt_last_error(void) {
  // Points into this thread's string; it stays valid until the thread's next failure reassigns it.
  return last_error.c_str();
}

IBT_API const char* ibt_status_name(ibt_status status) {
  switch (status) {
    case IBT_OK:
      return "IBT_OK";
    case IBT_ERROR_INVALID_ARGUMENT:
      return "IBT_ERROR_INVALID_ARGUMENT";
    case IBT_ERROR_INVALID_HANDLE:
      return "IBT_ERROR_INVALID_HANDLE";
    case IBT_ERROR_OS:
      return "IBT_ERROR_OS";
    case IBT_ERROR_UNEXPECTED_EOF:
      return "IBT_ERROR_UNEXPECTED_EOF";
    case IBT_ERROR_INVALID_DATA:
      return "IBT_ERROR_INVALID_DATA";
    case IBT_ERROR_LAP_NOT_FOUND:
      return "IBT_ERROR_LAP_NOT_FOUND";
    case IBT_ERROR_BUFFER_TOO_SMALL:
      return "IBT_ERROR_BUFFER_TOO_SMALL";
    case IBT_ERROR_CALLBACK:
      return "IBT_ERROR_CALLBACK";
    case IBT_ERROR_OUT_OF_MEMORY:
      return "IBT_ERROR_OUT_OF_MEMORY";
    case IBT_ERROR_INTERNAL:
      return "IBT_ERROR_INTERNAL";
  }
  // Reached for values outside the enumeration, such as a cast integer.
  return "unknown status";
}

IBT_API ibt_status ibt_open(const char* path, ibt_recording* out) {
  return guarded([&]() -> ibt_status {
    if (path == nullptr || out == nullptr) return invalid_argument("path and out must not be null");
    auto opened = Recording::open_path(path);
    if (!opened) return fail(opened.error());
    // The handle is written only after the open succeeded and the recording is in the table.
    out->id = insert(std::move(*opened));
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_open_memory(const void* data, size_t size, ibt_recording* out) {
  return guarded([&]() -> ibt_status {
    // Null data is accepted when size is 0, for an empty recording.
    if (out == nullptr || (data == nullptr && size != 0))
      return invalid_argument("data and out must not be null");
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto opened = Recording::open_bytes(
        size == 0 ? std::vector<unsigned char>() : std::vector<unsigned char>(bytes, bytes + size));
    if (!opened) return fail(opened.error());
    out->id = insert(std::move(*opened));
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_close(ibt_recording rec) {
  // Uses guarded rather than with_recording: it takes only the table's lock, never the recording's
  // mutex, so it does not wait for calls running on it.
  return guarded([&]() -> ibt_status { return remove(rec) ? IBT_OK : invalid_handle(); });
}

IBT_API ibt_status ibt_get_header(ibt_recording rec, ibt_header* out) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (out == nullptr) return invalid_argument("out must not be null");
    // Fields are copied as stored, so record_count may be negative here while ibt_record_count
    // reports 0.
    const ibt::IbtFile& f = r.file();
    *out = ibt_header{f.version,
                      f.tick_rate,
                      f.session_info_length,
                      f.session_info_offset,
                      f.channel_count,
                      f.channel_header_offset,
                      f.record_length,
                      f.data_offset,
                      f.record_count};
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_record_count(ibt_recording rec, uint64_t* out) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (out == nullptr) return invalid_argument("out must not be null");
    *out = r.record_count();
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_session_text(ibt_recording rec, const char** text, size_t* size) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (text == nullptr || size == nullptr)
      return invalid_argument("text and size must not be null");
    auto t = r.session_text();
    if (!t) return fail(t.error());
    *text = (*t)->c_str();
    *size = (*t)->size();
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_session_values_get(ibt_recording rec, ibt_session_values* out) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (out == nullptr) return invalid_argument("out must not be null");
    auto meta = r.session_meta();
    if (!meta) return fail(meta.error());
    const ibt::SessionMeta& m = **meta;
    *out = ibt_session_values{m.track_name.c_str(),
                              m.track_config.c_str(),
                              m.track_id,
                              m.track_length_km,
                              m.car_name.c_str(),
                              m.car_id,
                              m.session_type.c_str(),
                              m.air_temp_c,
                              m.track_temp_c,
                              m.sector_boundaries.data(),
                              m.sector_boundaries.size()};
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_channel_count(ibt_recording rec, size_t* out) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (out == nullptr) return invalid_argument("out must not be null");
    *out = r.channels().size();
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_channel_info(ibt_recording rec, size_t index, ibt_channel* out) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (out == nullptr) return invalid_argument("out must not be null");
    // An index past the end is an argument error, not a handle error.
    if (index >= r.channels().size())
      return invalid_argument("no channel with index " + std::to_string(index));
    const ChannelMeta& c = r.channels()[index];
    *out = ibt_channel{c.name.c_str(), c.unit.c_str(), c.description.c_str(), c.type,
                       c.count,        c.offset,       c.value_size,          c.readable ? 1 : 0};
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_find_channel(ibt_recording rec, const char* name, size_t* index) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (name == nullptr || index == nullptr)
      return invalid_argument("name and index must not be null");
    const std::vector<ChannelMeta>& channels = r.channels();
    for (std::size_t i = 0; i < channels.size(); ++i) {
      // Exact, case-sensitive comparison; the first match wins when names repeat.
      if (channels[i].name == name) {
        *index = i;
        return IBT_OK;
      }
    }
    return invalid_argument(std::string("no channel named ") + name);
  });
}

IBT_API ibt_status ibt_read_channels(ibt_recording rec, const ibt_channel_read* reads,
                                     size_t read_count, uint64_t first, uint64_t count) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    // Zero reads with null reads is allowed and still goes through read_channels.
    if (reads == nullptr && read_count != 0) return invalid_argument("reads must not be null");
    std::vector<ChannelDestination> destinations;
    destinations.reserve(read_count);
    for (std::size_t i = 0; i < read_count; ++i) {
      const ibt_channel_read& read = reads[i];
      // Every form is checked before any record is read, so one bad entry fails the whole call
      // with no destination written.
      if (read.form != IBT_AS_STORED && read.form != IBT_AS_DOUBLE)
        return invalid_argument("form must be IBT_AS_STORED or IBT_AS_DOUBLE");
      destinations.push_back({read.channel, read.form == IBT_AS_DOUBLE, read.dst, read.dst_size});
    }
    auto done = r.read_channels(destinations, first, count);
    if (!done) return fail(done.error());
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_read_channel(ibt_recording rec, size_t channel, int32_t form, uint64_t first,
                                    uint64_t count, void* dst, size_t dst_size) {
  // Builds one read on the stack and delegates; the recording's lock is taken there, not here.
  const ibt_channel_read read{channel, form, dst, dst_size};
  return ibt_read_channels(rec, &read, 1, first, count);
}

IBT_API ibt_status ibt_laps(ibt_recording rec, ibt_lap* laps, size_t capacity, size_t* count) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (count == nullptr || (laps == nullptr && capacity != 0))
      return invalid_argument("count must not be null, nor laps when capacity is not 0");
    auto found = r.laps();
    if (!found) return fail(found.error());
    const std::vector<LapInfo>& list = **found;
    *count = list.size();
    for (std::size_t i = 0; i < list.size() && i < capacity; ++i) fill_lap(list[i], &laps[i]);
    if (capacity < list.size())
      return fail(IBT_ERROR_BUFFER_TOO_SMALL, "the recording has " + std::to_string(list.size()) +
                                                  " laps, the buffer room for " +
                                                  std::to_string(capacity));
    return IBT_OK;
  });
}

IBT_API ibt_status ibt_session_document(ibt_recording rec, ibt_write_fn write, void* context) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (write == nullptr) return invalid_argument("write must not be null");
    // The document is built from the recording's byte source, read afresh from its first byte,
    // while the recording's mutex stays held.
    return document_status(session_document(r.source(), callback_writer(write, context)));
  });
}

IBT_API ibt_status ibt_lap_document(ibt_recording rec, int32_t lap, ibt_write_fn write,
                                    void* context) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (write == nullptr) return invalid_argument("write must not be null");
    return document_status(lap_document(r.source(), lap, callback_writer(write, context)));
  });
}

// Takes no handle, so only guarded is needed; the path becomes a file source read by the tool's
// own code.
IBT_API ibt_status ibt_session_document_file(const char* path, ibt_write_fn write, void* context) {
  return guarded([&]() -> ibt_status {
    if (path == nullptr || write == nullptr)
      return invalid_argument("path and write must not be null");
    return document_status(
        session_document(ByteSource{path, {}, false}, callback_writer(write, context)));
  });
}

IBT_API ibt_status ibt_lap_document_file(const char* path, int32_t lap, ibt_write_fn write,
                                         void* context) {
  return guarded([&]() -> ibt_status {
    if (path == nullptr || write == nullptr)
      return invalid_argument("path and write must not be null");
    return document_status(
        lap_document(ByteSource{path, {}, false}, lap, callback_writer(write, context)));
  });
}

IBT_API ibt_status ibt_session_document_buffer(ibt_recording rec, char* buffer, size_t capacity,
                                               size_t* size) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (size == nullptr || (buffer == nullptr && capacity != 0))
      return invalid_argument("size must not be null, nor buffer when capacity is not 0");
    BufferWriter b{buffer, capacity};
    // document_status runs first and may set the message; finish then reports a buffer that was
    // too small only if the document itself succeeded.
    return b.finish(document_status(session_document(r.source(), b.writer())), size);
  });
}

IBT_API ibt_status ibt_lap_document_buffer(ibt_recording rec, int32_t lap, char* buffer,
                                           size_t capacity, size_t* size) {
  return with_recording(rec, [&](Recording& r) -> ibt_status {
    if (size == nullptr || (buffer == nullptr && capacity != 0))
      return invalid_argument("size must not be null, nor buffer when capacity is not 0");
    BufferWriter b{buffer, capacity};
    // Same order as the session document: a lap that is not found keeps its status, and the size
    // is still written.
    return b.finish(document_status(lap_document(r.source(), lap, b.writer())), size);
  });
}

}  // extern "C"
