/* How far each note's onset in a rendered WAV lies from the key-on write that started it.
 * Reads a register log ("SECONDS REG VALUE" lines, as bouncetron-replay --registers and
 * bouncetron-zvr trace write them, the latter with a call number in front) and a 16-bit PCM
 * WAV of the same run. A key-on is a write to 0xB0..0xB8 that sets bit 5 where it was clear.
 * Only onsets out of silence are timed: the 10 ms before the write must be quiet, so a song
 * for this has one voice and rests between its notes. Run by measure-onsets.sh.
 *
 *   onset_error LOG WAV */
#include <math.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { quietLevel = 16, soundLevel = 64 };

typedef struct {
  uint16_t channels;
  uint32_t rate;
  int16_t* samples; /* frames * channels, interleaved */
  long frames;
} Wave;

/* The canonical 44-byte header is not assumed: the chunks are walked to "fmt " and "data".
 * Returns 0, or the exit status with the complaint already written. */
static int ReadWave(const char* path, Wave* wave) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    perror(path);
    return 1;
  }
  char id[4];
  uint32_t size = 0;
  if (fread(id, 1, 4, file) != 4 || memcmp(id, "RIFF", 4) != 0 || fread(&size, 4, 1, file) != 1 ||
      fread(id, 1, 4, file) != 4 || memcmp(id, "WAVE", 4) != 0) {
    fprintf(stderr, "%s: not a WAV file\n", path);
    return 1;
  }
  uint16_t bits = 0;
  while (fread(id, 1, 4, file) == 4 && fread(&size, 4, 1, file) == 1) {
    if (memcmp(id, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < 16 || fread(format, 1, 16, file) != 16) return 1;
      memcpy(&wave->channels, format + 2, 2);
      memcpy(&wave->rate, format + 4, 4);
      memcpy(&bits, format + 14, 2);
      fseek(file, (long)size - 16, SEEK_CUR);
    } else if (memcmp(id, "data", 4) == 0) {
      wave->samples = malloc(size);
      wave->frames =
          (long)fread(wave->samples, 1, size, file) / 2 / (wave->channels ? wave->channels : 1);
      break;
    } else {
      fseek(file, (long)size, SEEK_CUR);
    }
  }
  fclose(file);
  if (wave->samples == NULL || bits != 16 || wave->channels == 0 || wave->rate == 0) {
    fprintf(stderr, "%s: no 16-bit PCM data\n", path);
    return 1;
  }
  return 0;
}

/* Both forms of a log line, "SECONDS REG VALUE" and "CALL SECONDS REG VALUE", told by their
 * words; false for any other line. */
static bool ParseWrite(const char* line, double* seconds, unsigned* reg, unsigned* value) {
  char words[4][64];
  const int count = sscanf(line, "%63s %63s %63s %63s", words[0], words[1], words[2], words[3]);
  if (count == 4) {
    long call = 0;
    return sscanf(line, "%ld %lf %x %x", &call, seconds, reg, value) == 4;
  }
  return count == 3 && sscanf(line, "%lf %x %x", seconds, reg, value) == 3;
}

static bool IsQuiet(const Wave* wave, long fromFrame, long toFrame) {
  int quiet = 1;
  for (long k = fromFrame; k < toFrame && quiet; ++k)
    for (int c = 0; c < wave->channels; ++c)
      quiet &= abs(wave->samples[k * wave->channels + c]) <= quietLevel;
  return quiet;
}

/* How far the sound started by a key-on at this many seconds lies from it; false when the
 * key-on cannot be timed: too near either end, not out of silence, or no sound after it. */
static bool OnsetErrorMs(const Wave* wave, double seconds, double* errorMs) {
  const long rate = (long)wave->rate;
  const double writeFrame = seconds * wave->rate;
  const long from = (long)floor(writeFrame);
  /* Quiet from 10 ms to 2 ms before the write; an onset up to 2 ms early would be seen. */
  const long quietFrom = from - (long)(wave->rate / 100),
             searchFrom = from - (long)(wave->rate / 500);
  const long searchTo = from + rate / 10;
  if (quietFrom < 0 || searchTo >= wave->frames || !IsQuiet(wave, quietFrom, searchFrom))
    return false;
  long onset = -1;
  for (long k = searchFrom; k < searchTo && onset < 0; ++k)
    for (int c = 0; c < wave->channels; ++c)
      if (abs(wave->samples[k * wave->channels + c]) > soundLevel) onset = k;
  if (onset < 0) return false;
  /* Frame k holds the chip's output at time k / rate. */
  *errorMs = ((double)onset - writeFrame) * 1000.0 / wave->rate;
  return true;
}

typedef struct {
  int timed, skipped;
  double sumMs, sumAbsMs, maxAbsMs, minMs, maxMs;
} OnsetErrors;

static void AddError(OnsetErrors* errors, double errorMs) {
  ++errors->timed;
  errors->sumMs += errorMs;
  errors->sumAbsMs += fabs(errorMs);
  if (fabs(errorMs) > errors->maxAbsMs) errors->maxAbsMs = fabs(errorMs);
  if (errorMs < errors->minMs) errors->minMs = errorMs;
  if (errorMs > errors->maxMs) errors->maxMs = errorMs;
}

/* Every key-on in the log, timed against the wave where it can be. */
static void TimeKeyOns(FILE* log, const Wave* wave, OnsetErrors* errors) {
  int keyOn[9] = {0};
  char line[256];
  while (fgets(line, sizeof line, log) != NULL) {
    double seconds = 0;
    unsigned reg = 0, value = 0;
    if (!ParseWrite(line, &seconds, &reg, &value) || reg < 0xB0 || reg > 0xB8) continue;
    const int channel = (int)reg - 0xB0;
    const int on = (value & 0x20) != 0;
    const int started = on && !keyOn[channel];
    keyOn[channel] = on;
    if (!started) continue;
    double errorMs = 0;
    if (OnsetErrorMs(wave, seconds, &errorMs))
      AddError(errors, errorMs);
    else
      ++errors->skipped;
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: onset_error LOG WAV\n");
    return 2;
  }
  Wave wave = {0};
  const int wavStatus = ReadWave(argv[2], &wave);
  if (wavStatus != 0) return wavStatus;
  FILE* log = fopen(argv[1], "r");
  if (log == NULL) {
    perror(argv[1]);
    return 1;
  }
  OnsetErrors errors = {.minMs = 1e9, .maxMs = -1e9};
  TimeKeyOns(log, &wave, &errors);
  fclose(log);
  if (errors.timed == 0) {
    printf("no onset out of silence found (%d key-ons skipped)\n", errors.skipped);
    return 1;
  }
  printf(
      "onsets=%d skipped=%d rate=%u mean_ms=%.4f mean_abs_ms=%.4f min_ms=%.4f max_ms=%.4f "
      "max_abs_ms=%.4f\n",
      errors.timed, errors.skipped, wave.rate, errors.sumMs / errors.timed,
      errors.sumAbsMs / errors.timed, errors.minMs, errors.maxMs, errors.maxAbsMs);
  return 0;
}
