/* Finds the strongest pitch in successive stretches of a sound capture (raw signed 16-bit
 * little-endian stereo), so that a test can tell whether what played is in the song's key.
 * Prints one line a stretch: start second, RMS level (0..1) and strongest frequency in Hz.
 * Stretches are WINDOW frames long and start every HOP frames. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum { largestWindowFrames = 1 << 16 };
static const double lowestHz = 50.0;
static const double highestHz = 2000.0;
static const double stepCents = 5.0;

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: dominant_pitch CAPTURE.raw RATE FIRST_BYTE LAST_BYTE WINDOW HOP\n");
    return 2;
  }
  const int windowFrames = atoi(argv[5]);
  const int hopFrames = atoi(argv[6]);
  if (windowFrames < 16 || windowFrames > largestWindowFrames || hopFrames < 1) {
    fprintf(stderr, "dominant_pitch: WINDOW must be 16 to %d frames, HOP at least 1\n",
            largestWindowFrames);
    return 2;
  }
  FILE* capture = fopen(argv[1], "rb");
  if (capture == NULL) {
    perror(argv[1]);
    return 1;
  }
  const double rate = atof(argv[2]);
  long first = atol(argv[3]) / 4 * 4;
  const long last = atol(argv[4]);
  static double mono[largestWindowFrames];
  static double hann[largestWindowFrames];
  for (int i = 0; i < windowFrames; ++i)
    hann[i] = 0.5 - 0.5 * cos(2 * M_PI * i / (windowFrames - 1));
  int16_t frame[2];
  while (first + 4L * windowFrames <= last) {
    double sumSquares = 0.0;
    if (fseek(capture, first, SEEK_SET) != 0) return 1;
    for (int i = 0; i < windowFrames; ++i) {
      if (fread(frame, sizeof frame, 1, capture) != 1) return 0;
      mono[i] = (frame[0] + frame[1]) / 65536.0;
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
    printf("%.3f %.5f %.2f\n", first / 4 / rate, sqrt(sumSquares / windowFrames), bestHz);
    first += 4L * hopFrames;
  }
  fclose(capture);
  return 0;
}
