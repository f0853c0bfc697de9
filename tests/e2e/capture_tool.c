/* Reads a sound capture (raw signed 16-bit little-endian stereo) from FIRST_BYTE up to
 * LAST_BYTE, for the window tests:
 *   capture_tool levels CAPTURE RATE FIRST LAST WINDOW
 *     one line a stretch of WINDOW frames: its start in seconds and its RMS level in dB
 *     below full scale (the louder side), -200 for exact silence
 *   capture_tool pitch CAPTURE RATE FIRST LAST WINDOW HOP
 *     one line a stretch of WINDOW frames, one every HOP frames: start second, RMS level
 *     (0..1) and the strongest frequency in Hz, to tell whether what played is in key;
 *     the start counted from the start of the file
 *   capture_tool runs CAPTURE FIRST LAST GAP QUIET
 *     the capture cut into sound and silence to the frame, silence being at least GAP frames
 *     in a row no louder than QUIET (0 for exact zeros) on either side, since a tone passes
 *     through zero now and then and a released note dies away over many quiet frames: one
 *     line a run, "sound|silence FIRST_FRAME FRAMES", frames counted from FIRST
 * and reads a recording's VGM, whose waits count the game's own clock in 44.1 kHz samples:
 *   capture_tool keys VGM
 *     one line a write to a voice's key register (0xB0 to 0xB8): "VOICE on|off SAMPLE",
 *     voices counted from 0, the sample the write falls on */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { largestWindowFrames = 1 << 16 };
static const double lowestHz = 50.0;
static const double highestHz = 2000.0;
static const double stepCents = 5.0;

typedef struct {
  FILE* file;
  long firstFrame; /* FIRST's, from the start of the file */
  long frames;     /* whole frames left before LAST */
} Capture;

static int OpenCapture(Capture* capture, const char* path, const char* first, const char* last) {
  const long firstByte = atol(first) / 4 * 4;
  capture->firstFrame = firstByte / 4;
  capture->frames = (atol(last) - firstByte) / 4;
  capture->file = fopen(path, "rb");
  if (capture->file == NULL || fseek(capture->file, firstByte, SEEK_SET) != 0) {
    perror(path);
    return 0;
  }
  return 1;
}

/* Up to COUNT frames into FRAMES (left, right, left, ...); how many came. */
static long ReadFrames(Capture* capture, int16_t* frames, long count) {
  if (count > capture->frames) count = capture->frames;
  const long got = (long)fread(frames, 4, (size_t)count, capture->file);
  capture->frames -= got;
  return got;
}

static int Levels(Capture* capture, double rate, int windowFrames) {
  static int16_t frames[2 * largestWindowFrames];
  if (windowFrames < 1 || windowFrames > largestWindowFrames || rate <= 0) {
    fprintf(stderr, "capture_tool levels: WINDOW must be 1 to %d frames, RATE above 0\n",
            largestWindowFrames);
    return 2;
  }
  for (long start = 0; ReadFrames(capture, frames, windowFrames) == windowFrames;
       start += windowFrames) {
    double sum[2] = {0, 0};
    for (int i = 0; i < 2 * windowFrames; ++i) sum[i % 2] += (double)frames[i] * frames[i];
    const double louder = sum[0] > sum[1] ? sum[0] : sum[1];
    const double rms = sqrt(louder / windowFrames) / 32768.0;
    printf("%.4f %.2f\n", start / rate, rms > 0 ? 20 * log10(rms) : -200.0);
  }
  return 0;
}

static int Pitch(Capture* capture, double rate, int windowFrames, int hopFrames) {
  static int16_t frames[2 * largestWindowFrames];
  static double mono[largestWindowFrames];
  static double hann[largestWindowFrames];
  if (windowFrames < 16 || windowFrames > largestWindowFrames || hopFrames < 1 ||
      hopFrames > windowFrames || rate <= 0) {
    fprintf(stderr,
            "capture_tool pitch: WINDOW must be 16 to %d frames, HOP 1 to WINDOW, RATE above 0\n",
            largestWindowFrames);
    return 2;
  }
  for (int i = 0; i < windowFrames; ++i)
    hann[i] = 0.5 - 0.5 * cos(2 * M_PI * i / (windowFrames - 1));
  /* The window slides by HOP: what it keeps moves to the front, the rest is read anew. */
  long held = ReadFrames(capture, frames, windowFrames);
  for (long start = 0; held == windowFrames; start += hopFrames) {
    double sumSquares = 0.0;
    for (int i = 0; i < windowFrames; ++i) {
      mono[i] = (frames[2 * i] + frames[2 * i + 1]) / 65536.0;
      sumSquares += mono[i] * mono[i];
    }
    double bestPower = -1.0;
    double bestHz = 0.0;
    for (double hz = lowestHz; hz <= highestHz; hz *= pow(2.0, stepCents / 1200.0)) {
      /* Goertzel's recurrence: the power of one frequency without a whole transform. */
      const double coefficient = 2.0 * cos(2 * M_PI * hz / rate);
      double previous = 0.0;
      double beforePrevious = 0.0;
      for (int i = 0; i < windowFrames; ++i) {
        const double next = mono[i] * hann[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
      }
      const double power = previous * previous + beforePrevious * beforePrevious -
                           coefficient * previous * beforePrevious;
      if (power > bestPower) {
        bestPower = power;
        bestHz = hz;
      }
    }
    printf("%.3f %.5f %.2f\n", (capture->firstFrame + start) / rate,
           sqrt(sumSquares / windowFrames), bestHz);
    memmove(frames, frames + 2 * hopFrames, sizeof frames[0] * 2 * (windowFrames - hopFrames));
    held = windowFrames - hopFrames +
           ReadFrames(capture, frames + 2 * (windowFrames - hopFrames), hopFrames);
  }
  return 0;
}

static void PrintRun(int sound, long first, long frames) {
  if (frames > 0) printf("%s %ld %ld\n", sound ? "sound" : "silence", first, frames);
}

static int Runs(Capture* capture, long gapFrames, int quiet) {
  if (gapFrames < 1 || quiet < 0) {
    fprintf(stderr, "capture_tool runs: GAP must be at least 1 frame, QUIET at least 0\n");
    return 2;
  }
  int16_t frame[2];
  int sounding = 0;                    /* whether the run going on is sound */
  long runStart = 0;                   /* where it began */
  long quietFrom = 0, quietFrames = 0; /* the quiet frames so far, which may yet be a silence */
  long at = 0;
  for (; ReadFrames(capture, frame, 1) == 1; ++at) {
    if (abs(frame[0]) <= quiet && abs(frame[1]) <= quiet) {
      if (quietFrames++ == 0) quietFrom = at;
      /* Long enough to be silence: the sound before it ends where the quiet began. */
      if (sounding && quietFrames == gapFrames) {
        PrintRun(1, runStart, quietFrom - runStart);
        sounding = 0;
        runStart = quietFrom;
      }
      continue;
    }
    if (!sounding) {
      PrintRun(0, runStart, at - runStart);
      sounding = 1;
      runStart = at;
    }
    quietFrames = 0;
  }
  /* Quiet frames at the end too few for a silence are the sound's. */
  PrintRun(sounding, runStart, at - runStart);
  return 0;
}

static uint32_t Le32(const uint8_t* bytes) {
  return bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static int Keys(const char* path) {
  static uint8_t vgm[1 << 24];
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    perror(path);
    return 1;
  }
  const size_t size = fread(vgm, 1, sizeof vgm, file);
  fclose(file);
  if (size < 0x40 || memcmp(vgm, "Vgm ", 4) != 0) {
    fprintf(stderr, "capture_tool keys: %s is no VGM file\n", path);
    return 1;
  }
  long sample = 0;
  for (size_t at = 0x34 + Le32(vgm + 0x34); at < size;) {
    const uint8_t command = vgm[at];
    if (command == 0x66) return 0;
    if (command == 0x5A && at + 2 < size) {
      const uint8_t reg = vgm[at + 1];
      if (reg >= 0xB0 && reg <= 0xB8)
        printf("%d %s %ld\n", reg - 0xB0, vgm[at + 2] & 0x20 ? "on" : "off", sample);
      at += 3;
    } else if (command == 0x61 && at + 2 < size) {
      sample += vgm[at + 1] | vgm[at + 2] << 8;
      at += 3;
    } else if (command == 0x62 || command == 0x63 || (command & 0xF0) == 0x70) {
      sample += command == 0x62 ? 735 : command == 0x63 ? 882 : (command & 0x0F) + 1;
      at += 1;
    } else {
      /* Nothing else belongs in a recording of this one chip. */
      fprintf(stderr, "capture_tool keys: command 0x%02X at byte %zu of %s\n", command, at, path);
      return 1;
    }
  }
  fprintf(stderr, "capture_tool keys: %s has no end\n", path);
  return 1;
}

int main(int argc, char** argv) {
  const char* command = argc > 1 ? argv[1] : "";
  const int levels = strcmp(command, "levels") == 0 && argc == 7;
  const int pitch = strcmp(command, "pitch") == 0 && argc == 8;
  const int runs = strcmp(command, "runs") == 0 && argc == 7;
  if (strcmp(command, "keys") == 0 && argc == 3) return Keys(argv[2]);
  if (!levels && !pitch && !runs) {
    fprintf(stderr,
            "usage: capture_tool levels CAPTURE RATE FIRST_BYTE LAST_BYTE WINDOW\n"
            "       capture_tool pitch CAPTURE RATE FIRST_BYTE LAST_BYTE WINDOW HOP\n"
            "       capture_tool runs CAPTURE FIRST_BYTE LAST_BYTE GAP QUIET\n"
            "       capture_tool keys VGM\n");
    return 2;
  }
  Capture capture;
  if (!OpenCapture(&capture, argv[2], runs ? argv[3] : argv[4], runs ? argv[4] : argv[5])) return 1;
  int status = 0;
  if (levels) status = Levels(&capture, atof(argv[3]), atoi(argv[6]));
  if (pitch) status = Pitch(&capture, atof(argv[3]), atoi(argv[6]), atoi(argv[7]));
  if (runs) status = Runs(&capture, atol(argv[5]), atoi(argv[6]));
  fclose(capture.file);
  return status;
}
