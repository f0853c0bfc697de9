/* How far each note's onset in a rendered WAV lies from the key-on write that started it.
 * Reads a register log ("SECONDS REG VALUE" lines, as bouncetron-replay --registers and
 * bouncetron-zvr trace write them, the latter with a call number in front) and a 16-bit PCM
 * WAV of the same run. A key-on is a write to 0xB0..0xB8 that sets bit 5 where it was clear.
 * Only onsets out of silence are timed: the 10 ms before the write must be quiet, so a song
 * for this has one voice and rests between its notes. Run by measure-onsets.sh.
 *
 *   onset_error LOG WAV */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { quietLevel = 16, soundLevel = 64 };

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: onset_error LOG WAV\n");
    return 2;
  }
  FILE* wav = fopen(argv[2], "rb");
  if (wav == NULL) {
    perror(argv[2]);
    return 1;
  }
  /* The canonical 44-byte header is not assumed: the chunks are walked to "fmt " and "data". */
  char id[4];
  uint32_t size = 0;
  if (fread(id, 1, 4, wav) != 4 || memcmp(id, "RIFF", 4) != 0 || fread(&size, 4, 1, wav) != 1 ||
      fread(id, 1, 4, wav) != 4 || memcmp(id, "WAVE", 4) != 0) {
    fprintf(stderr, "%s: not a WAV file\n", argv[2]);
    return 1;
  }
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  int16_t* samples = NULL;
  long frames = 0;
  while (fread(id, 1, 4, wav) == 4 && fread(&size, 4, 1, wav) == 1) {
    if (memcmp(id, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < 16 || fread(format, 1, 16, wav) != 16) return 1;
      memcpy(&channels, format + 2, 2);
      memcpy(&rate, format + 4, 4);
      memcpy(&bits, format + 14, 2);
      fseek(wav, (long)size - 16, SEEK_CUR);
    } else if (memcmp(id, "data", 4) == 0) {
      samples = malloc(size);
      frames = (long)fread(samples, 1, size, wav) / 2 / (channels ? channels : 1);
      break;
    } else {
      fseek(wav, (long)size, SEEK_CUR);
    }
  }
  fclose(wav);
  if (samples == NULL || bits != 16 || channels == 0 || rate == 0) {
    fprintf(stderr, "%s: no 16-bit PCM data\n", argv[2]);
    return 1;
  }

  FILE* log = fopen(argv[1], "r");
  if (log == NULL) {
    perror(argv[1]);
    return 1;
  }
  int keyOn[9] = {0};
  char line[256];
  int timed = 0, skipped = 0;
  double sumMs = 0, sumAbsMs = 0, maxAbsMs = 0, minMs = 1e9, maxMs = -1e9;
  while (fgets(line, sizeof line, log) != NULL) {
    double seconds = 0;
    unsigned reg = 0, value = 0;
    long call = 0;
    /* Both forms: "SECONDS REG VALUE" and "CALL SECONDS REG VALUE", told by their words. */
    char words[4][64];
    const int count = sscanf(line, "%63s %63s %63s %63s", words[0], words[1], words[2], words[3]);
    if (count == 4) {
      if (sscanf(line, "%ld %lf %x %x", &call, &seconds, &reg, &value) != 4) continue;
    } else if (count != 3 || sscanf(line, "%lf %x %x", &seconds, &reg, &value) != 3) {
      continue;
    }
    if (reg < 0xB0 || reg > 0xB8) continue;
    const int channel = (int)reg - 0xB0;
    const int on = (value & 0x20) != 0;
    const int started = on && !keyOn[channel];
    keyOn[channel] = on;
    if (!started) continue;
    const double writeFrame = seconds * rate;
    const long from = (long)floor(writeFrame);
    /* Quiet from 10 ms to 2 ms before the write; an onset up to 2 ms early would be seen. */
    const long quietFrom = from - (long)(rate / 100), searchFrom = from - (long)(rate / 500);
    if (quietFrom < 0 || from + (long)rate / 10 >= frames) {
      ++skipped;
      continue;
    }
    int quiet = 1;
    for (long k = quietFrom; k < searchFrom && quiet; ++k)
      for (int c = 0; c < channels; ++c) quiet &= abs(samples[k * channels + c]) <= quietLevel;
    long onset = -1;
    for (long k = searchFrom; k < from + (long)rate / 10 && onset < 0 && quiet; ++k)
      for (int c = 0; c < channels; ++c)
        if (abs(samples[k * channels + c]) > soundLevel) onset = k;
    if (!quiet || onset < 0) {
      ++skipped;
      continue;
    }
    /* Frame k holds the chip's output at time k / rate. */
    const double errorMs = ((double)onset - writeFrame) * 1000.0 / rate;
    ++timed;
    sumMs += errorMs;
    sumAbsMs += fabs(errorMs);
    if (fabs(errorMs) > maxAbsMs) maxAbsMs = fabs(errorMs);
    if (errorMs < minMs) minMs = errorMs;
    if (errorMs > maxMs) maxMs = errorMs;
  }
  fclose(log);
  if (timed == 0) {
    printf("no onset out of silence found (%d key-ons skipped)\n", skipped);
    return 1;
  }
  printf(
      "onsets=%d skipped=%d rate=%u mean_ms=%.4f mean_abs_ms=%.4f min_ms=%.4f max_ms=%.4f "
      "max_abs_ms=%.4f\n",
      timed, skipped, rate, sumMs / timed, sumAbsMs / timed, minMs, maxMs, maxAbsMs);
  return 0;
}
