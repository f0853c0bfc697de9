/* The level of a sound capture (raw signed 16-bit little-endian stereo) stretch by stretch,
 * so that a test can find where it sounds and where it is silent. Prints one line a
 * stretch: its start in seconds from FIRST_BYTE and its RMS level in dB below full scale
 * (the louder side), -200 for exact silence. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: sound_levels CAPTURE.raw RATE FIRST_BYTE LAST_BYTE WINDOW\n");
    return 2;
  }
  FILE* capture = fopen(argv[1], "rb");
  if (capture == NULL) {
    perror(argv[1]);
    return 1;
  }
  const double rate = atof(argv[2]);
  const long first = atol(argv[3]) / 4 * 4;
  const long last = atol(argv[4]);
  const int windowFrames = atoi(argv[5]);
  if (windowFrames < 1 || rate <= 0) {
    fprintf(stderr, "sound_levels: WINDOW must be at least 1 frame, RATE above 0\n");
    return 2;
  }
  if (fseek(capture, first, SEEK_SET) != 0) {
    perror(argv[1]);
    return 1;
  }
  long frame = 0;
  int16_t sample[2];
  for (long at = first; at + 4L * windowFrames <= last; at += 4L * windowFrames) {
    double sum[2] = {0, 0};
    for (int i = 0; i < windowFrames; ++i) {
      if (fread(sample, sizeof sample[0], 2, capture) != 2) return 0;
      for (int c = 0; c < 2; ++c) sum[c] += (double)sample[c] * sample[c];
    }
    const double louder = sum[0] > sum[1] ? sum[0] : sum[1];
    const double rms = sqrt(louder / windowFrames) / 32768.0;
    printf("%.4f %.2f\n", frame / rate, rms > 0 ? 20 * log10(rms) : -200.0);
    frame += windowFrames;
  }
  fclose(capture);
  return 0;
}
