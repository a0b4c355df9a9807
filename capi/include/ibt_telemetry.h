// SPDX-License-Identifier: MIT
/* ibt_telemetry.h: the C interface of the IBT telemetry library (C99, usable from C and C++).
 *
 * Opens a recording from a file or from memory and reads its header values, its session
 * information, its channels (metadata and values), its laps, and the two JSON documents of the
 * command-line tools, byte for byte as sesscan and runpick write them.
 *
 *   ibt_recording rec;
 *   if (ibt_open("session.ibt", &rec) != IBT_OK) {
 *     fprintf(stderr, "%s\n", ibt_last_error());
 *     return 1;
 *   }
 *   size_t speed;
 *   uint64_t n;
 *   ibt_find_channel(rec, "Speed", &speed);
 *   ibt_record_count(rec, &n);
 *   double* values = malloc(n * sizeof(double));
 *   ibt_read_channel(rec, speed, IBT_AS_DOUBLE, 0, n, values, n * sizeof(double));
 *   ibt_close(rec);
 *
 * Rules of the interface:
 *   - Every function returns an ibt_status. After a status other than IBT_OK,
 *     ibt_last_error() gives the message of that failure (per thread, until the thread's next
 *     failing call). Output arguments are written only on IBT_OK unless a function says otherwise.
 *   - A recording is a handle, not a pointer: a closed handle, a handle closed twice, a zeroed or
 *     made-up handle give IBT_ERROR_INVALID_HANDLE, never a crash. Null pointers and lengths
 *     that do not fit give IBT_ERROR_INVALID_ARGUMENT.
 *   - One handle may be used from several threads; calls on it are then taken one at a time.
 *   - Text is UTF-8. Strings returned by the library stay valid until the recording is closed.
 */
#ifndef IBT_TELEMETRY_H
#define IBT_TELEMETRY_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(IBT_CAPI_BUILDING)
#define IBT_API __declspec(dllexport)
#else
#define IBT_API __declspec(dllimport)
#endif
#else
#define IBT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The version of this interface; the shared library's major version (its SONAME) follows
 *  IBT_CAPI_VERSION_MAJOR. */
#define IBT_CAPI_VERSION_MAJOR 1
#define IBT_CAPI_VERSION_MINOR 0

typedef enum ibt_status {
  IBT_OK = 0,
  /** A null pointer, a buffer too small for what was asked, an index or range out of bounds. */
  IBT_ERROR_INVALID_ARGUMENT = 1,
  /** The handle is not an open recording (closed, closed twice, never opened). */
  IBT_ERROR_INVALID_HANDLE = 2,
  /** An operating-system error (a missing file, no permission, ...). */
  IBT_ERROR_OS = 3,
  /** The recording ends before what its headers announce. */
  IBT_ERROR_UNEXPECTED_EOF = 4,
  /** The recording contradicts itself (a negative length, a channel outside the record). */
  IBT_ERROR_INVALID_DATA = 5,
  /** The lap asked for is not one that runpick extracts; the message lists the laps it offers. */
  IBT_ERROR_LAP_NOT_FOUND = 6,
  /** The caller's buffer cannot take the whole text; the size needed is reported. */
  IBT_ERROR_BUFFER_TOO_SMALL = 7,
  /** The caller's write callback asked to stop. */
  IBT_ERROR_CALLBACK = 8,
  /** Memory ran out. */
  IBT_ERROR_OUT_OF_MEMORY = 9,
  /** A failure of the library itself; the message says what. */
  IBT_ERROR_INTERNAL = 10
} ibt_status;

/** An open recording. The value 0 is never a recording. */
typedef struct ibt_recording {
  uint64_t id;
} ibt_recording;

/** The message of this thread's last failing call: for errors of the recording, the error line
 *  the tools print ("Error: ..."), for a lap that is not found runpick's listing of the laps it
 *  offers. Never null; the text stays valid until this thread's next call into the library. */
IBT_API const char* ibt_last_error(void);

/** A short English name of a status ("IBT_ERROR_OS", ...). Never null. */
IBT_API const char* ibt_status_name(ibt_status status);

/* ---- Opening --------------------------------------------------------------------------- */

/** Opens a recording by path (UTF-8 on every system; Windows paths may hold any character). */
IBT_API ibt_status ibt_open(const char* path, ibt_recording* out);
/** Opens a recording held in memory; the bytes are copied, so data may be freed on return. */
IBT_API ibt_status ibt_open_memory(const void* data, size_t size, ibt_recording* out);
/** Closes a recording. Closing it again gives IBT_ERROR_INVALID_HANDLE. */
IBT_API ibt_status ibt_close(ibt_recording rec);

/* ---- Header and session information --------------------------------------------------- */

/** The values of the file header and disk header, as stored. */
typedef struct ibt_header {
  int32_t version;
  int32_t tick_rate;
  int64_t session_info_length;
  int64_t session_info_offset;
  int64_t channel_count;
  int64_t channel_header_offset;
  int64_t record_length;
  int64_t data_offset;
  int32_t record_count; /* as stored; may be negative in a damaged file */
} ibt_header;

IBT_API ibt_status ibt_get_header(ibt_recording rec, ibt_header* out);

/** The number of records that reads may ask for: the header's record count (0 when negative). */
IBT_API ibt_status ibt_record_count(ibt_recording rec, uint64_t* out);

/** The session-information text, decoded to UTF-8 (read on first use). */
IBT_API ibt_status ibt_session_text(ibt_recording rec, const char** text, size_t* size);

/** The values the tools take from the session information. Strings are UTF-8, never null. */
typedef struct ibt_session_values {
  const char* track_name;
  const char* track_config;
  int32_t track_id;
  float track_length_km;
  const char* car_name;
  int32_t car_id;
  const char* session_type;
  float air_temp_c;
  float track_temp_c;
  const float* sector_boundaries; /* ascending lap-distance fractions */
  size_t sector_count;
} ibt_session_values;

IBT_API ibt_status ibt_session_values_get(ibt_recording rec, ibt_session_values* out);

/* ---- Channels --------------------------------------------------------------------------- */

/** The type codes of the recording format. */
typedef enum ibt_type {
  IBT_TYPE_CHAR = 0,     /* 1 byte, read as uint8_t */
  IBT_TYPE_BOOL = 1,     /* 1 byte, read as uint8_t 0 or 1 (any byte not 0 is 1) */
  IBT_TYPE_INT = 2,      /* int32_t */
  IBT_TYPE_BITFIELD = 3, /* uint32_t */
  IBT_TYPE_FLOAT = 4,    /* float */
  IBT_TYPE_DOUBLE = 5    /* double */
} ibt_type;

typedef struct ibt_channel {
  const char* name;
  const char* unit;
  const char* description;
  int32_t type;          /* an ibt_type, or another code from a damaged file */
  int32_t count;         /* values per record: 1, or the length of an array channel */
  int64_t offset;        /* byte position of the first value in a record */
  size_t value_size;     /* bytes of one value: 1, 4 or 8; 0 for an unknown type */
  int32_t readable;      /* whether every value lies inside a record */
} ibt_channel;

IBT_API ibt_status ibt_channel_count(ibt_recording rec, size_t* out);
IBT_API ibt_status ibt_channel_info(ibt_recording rec, size_t index, ibt_channel* out);
/** The index of the first channel named exactly name; IBT_ERROR_INVALID_ARGUMENT if none. */
IBT_API ibt_status ibt_find_channel(ibt_recording rec, const char* name, size_t* index);

/** How values are written into the caller's buffer. */
typedef enum ibt_value_form {
  IBT_AS_STORED = 0, /* the channel's own type (value_size bytes per value) */
  IBT_AS_DOUBLE = 1  /* converted to double (bool: 0.0 or 1.0) */
} ibt_value_form;

/** One channel of a read: count x channel.count values, record after record (an array
 *  channel's values of one record are consecutive). */
typedef struct ibt_channel_read {
  size_t channel;      /* channel index */
  int32_t form;        /* an ibt_value_form */
  void* dst;           /* any alignment */
  size_t dst_size;     /* bytes available at dst */
} ibt_channel_read;

/** Reads the records first .. first+count-1 once and copies the values of every channel
 *  asked for: one pass over the records, however many channels. */
IBT_API ibt_status ibt_read_channels(ibt_recording rec, const ibt_channel_read* reads,
                                     size_t read_count, uint64_t first, uint64_t count);
/** One channel; the same as ibt_read_channels with one read. */
IBT_API ibt_status ibt_read_channel(ibt_recording rec, size_t channel, int32_t form,
                                    uint64_t first, uint64_t count, void* dst, size_t dst_size);

/* ---- Laps ---------------------------------------------------------------------------------- */

/** A lap as sesscan finds it (the running lap at the end of the recording included). */
typedef struct ibt_lap {
  int32_t number;
  uint64_t first_record;
  uint64_t end_record; /* one past the last record */
  double start_time;   /* seconds */
  double end_time;
  uint32_t lap_time_ms; /* truncated */
  int32_t valid;        /* more than 10 s and less than 600 s */
  int32_t extractable;  /* runpick extracts this lap when asked for its number */
} ibt_lap;

/** Writes up to capacity laps and the number of laps into *count (also when capacity is too
 *  small, which gives IBT_ERROR_BUFFER_TOO_SMALL; laps may be null when capacity is 0). */
IBT_API ibt_status ibt_laps(ibt_recording rec, ibt_lap* laps, size_t capacity, size_t* count);

/* ---- Documents ---------------------------------------------------------------------------- */

/** Takes the next bytes of a document; returns 0 to go on, anything else to stop. */
typedef int (*ibt_write_fn)(void* context, const char* data, size_t size);

/** The session document: the bytes `sesscan --output` writes into its file. */
IBT_API ibt_status ibt_session_document(ibt_recording rec, ibt_write_fn write, void* context);
/** The lap document: the bytes runpick writes on standard output (its line feed included).
 *  IBT_ERROR_LAP_NOT_FOUND when runpick would not extract the lap. */
IBT_API ibt_status ibt_lap_document(ibt_recording rec, int32_t lap, ibt_write_fn write,
                                    void* context);

/** The same for a recording named by its path, without opening it first: every failure is the
 *  tool's own, as the tool meets it. */
IBT_API ibt_status ibt_session_document_file(const char* path, ibt_write_fn write, void* context);
IBT_API ibt_status ibt_lap_document_file(const char* path, int32_t lap, ibt_write_fn write,
                                         void* context);

/** The same into a buffer: *size receives the document's size; when it exceeds capacity the
 *  status is IBT_ERROR_BUFFER_TOO_SMALL and buffer holds the first capacity bytes. */
IBT_API ibt_status ibt_session_document_buffer(ibt_recording rec, char* buffer, size_t capacity,
                                               size_t* size);
IBT_API ibt_status ibt_lap_document_buffer(ibt_recording rec, int32_t lap, char* buffer,
                                           size_t capacity, size_t* size);

#ifdef __cplusplus
}
#endif

#endif /* IBT_TELEMETRY_H */
