// SPDX-License-Identifier: MIT
/* A small C program over the C interface, built and run by the tests (natively and, against the
 * DLL, under Wine):
 *   ibt_capi_doc session RECORDING   the session document on standard output
 *   ibt_capi_doc lap RECORDING N     the lap document of lap N on standard output
 *   ibt_capi_doc info RECORDING      header, channels and laps as text
 * A failure prints the library's message on standard error and exits with status 1. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ibt_telemetry.h"

static int write_stdout(void* context, const char* data, size_t size) {
  (void)context;
  return fwrite(data, 1, size, stdout) == size ? 0 : 1;
}

/* The message alone: for errors of the recording it is the line the tools print. */
static int failed(ibt_status status) {
  (void)status;
  fprintf(stderr, "%s\n", ibt_last_error());
  return 1;
}

static int info(const char* path) {
  ibt_recording rec;
  ibt_status s = ibt_open(path, &rec);
  if (s != IBT_OK) return failed(s);
  uint64_t records = 0;
  size_t channels = 0;
  ibt_record_count(rec, &records);
  ibt_channel_count(rec, &channels);
  printf("records %llu, channels %zu\n", (unsigned long long)records, channels);
  for (size_t i = 0; i < channels; ++i) {
    ibt_channel c;
    if (ibt_channel_info(rec, i, &c) != IBT_OK) return failed(s);
    printf("channel %s [%s] type %d x%d: %s\n", c.name, c.unit, (int)c.type, (int)c.count,
           c.description);
  }
  size_t speed = 0;
  if (records > 0 && ibt_find_channel(rec, "Speed", &speed) == IBT_OK) {
    double* values = malloc(records * sizeof(double));
    if (values == NULL) return 1;
    s = ibt_read_channel(rec, speed, IBT_AS_DOUBLE, 0, records, values, records * sizeof(double));
    if (s != IBT_OK) return failed(s);
    double top = values[0];
    for (uint64_t i = 1; i < records; ++i) top = values[i] > top ? values[i] : top;
    printf("top speed %.3f m/s\n", top);
    free(values);
  }
  ibt_lap laps[256];
  size_t lap_count = 0;
  s = ibt_laps(rec, laps, 256, &lap_count);
  if (s != IBT_OK && s != IBT_ERROR_BUFFER_TOO_SMALL) return failed(s);
  for (size_t i = 0; i < lap_count && i < 256; ++i) {
    printf("lap %d: records %llu..%llu, %u ms, %s%s\n", (int)laps[i].number,
           (unsigned long long)laps[i].first_record, (unsigned long long)laps[i].end_record,
           (unsigned)laps[i].lap_time_ms, laps[i].valid ? "valid" : "invalid",
           laps[i].extractable ? ", extractable" : "");
  }
  s = ibt_close(rec);
  if (s != IBT_OK) return failed(s);
  /* A second close is an error, not a crash. */
  return ibt_close(rec) == IBT_ERROR_INVALID_HANDLE ? 0 : 1;
}

int main(int argc, char** argv) {
#ifdef _WIN32
  (void)_setmode(_fileno(stdout), _O_BINARY); /* the document's bytes as they are */
  (void)_setmode(_fileno(stderr), _O_BINARY);
#endif
  if (argc == 3 && strcmp(argv[1], "info") == 0) return info(argv[2]);
  if (argc == 3 && strcmp(argv[1], "session") == 0) {
    ibt_status s = ibt_session_document_file(argv[2], write_stdout, NULL);
    return s == IBT_OK ? 0 : failed(s);
  }
  if (argc == 4 && strcmp(argv[1], "lap") == 0) {
    ibt_status s = ibt_lap_document_file(argv[2], (int32_t)atoi(argv[3]), write_stdout, NULL);
    if (s == IBT_ERROR_LAP_NOT_FOUND) {
      fputs(ibt_last_error(), stderr); /* runpick's listing, line feeds included */
      return 1;
    }
    return s == IBT_OK ? 0 : failed(s);
  }
  fprintf(stderr, "Usage: %s session|info RECORDING | lap RECORDING N\n", argv[0]);
  return 2;
}
