/* Counts the game's frames from outside while it runs: reads its memory through
 * /proc/PID/mem, as a debugger would, at a steady rate, and fits frames against time.
 * Nothing in the game is changed or told it is watched. Run by measure-window.sh.
 *
 *   frame_peek ball PID SCREEN_ADDRESS SECONDS INTERVAL_US
 *     the speed screen's bouncing ball, found in the screen model's pixels; its path is known
 *     exactly, so each picture names the frames it can be, and the pictures, taken much less
 *     than a path's length of frames apart, are followed along it.
 *   frame_peek counter PID FRAMECOUNT_ADDRESS SECONDS INTERVAL_US
 *     the rally's frameCount (16 bits, 1..15000 and round again); the waits of a serve,
 *     where it stands still, are left out of the period.
 *   frame_peek entry PID SCREEN_ADDRESS CAPTURE_FILE SECONDS INTERVAL_US
 *     the sound path's delay: from the speed screen's box appearing to the song's first
 *     onset in the disk sound driver's capture file, and when the driver took it.
 *   frame_peek int32 PID ADDRESS
 *     one 32-bit value of the game's memory (the pacer's calibration count).
 *   frame_peek buffer-starts CAPTURE_FILE
 *     how many of the capture's note onsets lie on the first frame of a driver's buffer,
 *     where a write goes that came too late for its own frame.
 *
 * Prints one line of key=value pairs. The first four read the game's memory from outside. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <math.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "screens/speed_ball.h"

enum { screenWidth = 320, boxTop = 81, boxRows = 118, pathFrames = 59994 };

static double NowUs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

static void SleepUs(double us) {
  struct timespec pause = {0, (long)(us * 1000)};
  nanosleep(&pause, NULL);
}

typedef struct {
  double timeUs;
  int16_t minX, minY, width, height; /* the ball's red pixels; width 0: none seen */
  uint64_t pattern;                  /* a hash of those pixels, to tell a whole ball */
} BallSample;

/* Where the ball's corner is drawn in each frame of the speed screen, from its start. */
static int16_t pathX[pathFrames], pathY[pathFrames];
/* For each corner position, the frames of the path that draw it (at most four). */
static int32_t atPosition[screenWidth][200][4];
static uint8_t atCount[screenWidth][200];

/* The path comes round in pathFrames frames; false, with a word why, when the screen's
 * path no longer does, so that no figure is read off a path that does not close. */
static bool BuildPath(void) {
  const SpeedBall start = SpeedBallAtStart();
  SpeedBall ball = start;
  for (int k = 0; k < pathFrames; ++k) {
    pathX[k] = (int16_t)ball.x;
    pathY[k] = (int16_t)ball.y;
    if (atCount[ball.x][ball.y] < 4) atPosition[ball.x][ball.y][atCount[ball.x][ball.y]++] = k;
    StepSpeedBall(&ball);
  }
  if (memcmp(&ball, &start, sizeof ball) != 0) {
    fprintf(stderr, "frame_peek: the speed screen's ball does not come round in %d frames\n",
            pathFrames);
    return false;
  }
  return true;
}

/* A picture of the whole ball whose corner lies on the path. */
static bool IsWholeBall(const BallSample* s, int width, int height, int x, int y) {
  return s->width == width && s->height == height && x >= 0 && y >= 0 && x < screenWidth &&
         y < 200 && atCount[x][y] > 0;
}

/* Least-squares slope of frames against time (frames per us), with the RMS residual. */
static void Fit(const double* t, const double* f, int n, double* slope, double* residual) {
  double st = 0, sf = 0, stt = 0, stf = 0;
  for (int i = 0; i < n; ++i) {
    const double dt = t[i] - t[0];
    st += dt;
    sf += f[i];
    stt += dt * dt;
    stf += dt * f[i];
  }
  *slope = (n * stf - st * sf) / (n * stt - st * st);
  const double intercept = (sf - *slope * st) / n;
  double r2 = 0;
  for (int i = 0; i < n; ++i) {
    const double r = f[i] - (intercept + *slope * (t[i] - t[0]));
    r2 += r * r;
  }
  *residual = sqrt(r2 / n);
}

static int CompareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

/* From frames f seen at times t (us): the period over the whole watch, and frame by frame
 * from the moments a new frame was first seen. A gap far longer than the usual frame is a
 * stall (the game thread off its core, or a serve waiting for its key): the period is
 * given with and without the stalls. */
static int Report(const double* t, const double* f, int n, double intervalUs) {
  int changes = 0;
  double* changeT = malloc(sizeof(double) * (size_t)n);
  double* changeF = malloc(sizeof(double) * (size_t)n);
  for (int i = 1; i < n; ++i) {
    if (f[i] > f[i - 1]) {
      changeT[changes] = t[i];
      changeF[changes] = f[i];
      ++changes;
    }
  }
  if (changes < 20) {
    printf("changes=%d: the frames hardly moved\n", changes);
    return 1;
  }
  double* perFrame = malloc(sizeof(double) * (size_t)changes);
  for (int i = 1; i < changes; ++i)
    perFrame[i - 1] = (changeT[i] - changeT[i - 1]) / (changeF[i] - changeF[i - 1]);
  qsort(perFrame, (size_t)(changes - 1), sizeof(double), CompareDoubles);
  const double median = perFrame[(changes - 1) / 2];
  double time = 0, counted = 0, longest = 0;
  int stalls = 0;
  for (int i = 1; i < changes; ++i) {
    const double dt = changeT[i] - changeT[i - 1], df = changeF[i] - changeF[i - 1];
    if (dt > longest) longest = dt;
    if (dt > 3 * median * df + 2 * intervalUs + 20) {
      ++stalls;
      continue;
    }
    time += dt;
    counted += df;
  }
  double slope, residual;
  Fit(t, f, n, &slope, &residual);
  printf(
      "frames=%.0f span_ms=%.1f period_ms=%.5f residual_frames=%.2f stalls=%d "
      "period_without_stalls_ms=%.5f longest_gap_ms=%.2f\n",
      f[n - 1] - f[0], (t[n - 1] - t[0]) / 1e3, 1e-3 / slope, residual, stalls,
      time / counted / 1e3, longest / 1e3);
  return 0;
}

/* The ball's red pixels in one read of the box's rows: their bounds and a hash of them. */
static void FindRedPixels(const uint8_t* rows, BallSample* s) {
  int minX = 999, minY = 999, maxX = -1, maxY = -1;
  for (int i = 0; i < boxRows * screenWidth; ++i) {
    if (rows[i] < 200 || rows[i] > 207) continue;
    const int x = i % screenWidth, y = boxTop + i / screenWidth;
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  if (maxX < 0) return;
  s->minX = (int16_t)minX;
  s->minY = (int16_t)minY;
  s->width = (int16_t)(maxX - minX + 1);
  s->height = (int16_t)(maxY - minY + 1);
  uint64_t hash = 1469598103934665603ULL;
  for (int y = minY; y <= maxY && s->width <= 24 && s->height <= 24; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const uint8_t p = rows[(y - boxTop) * screenWidth + x];
      hash = (hash ^ (p >= 200 && p <= 207 ? p : 0)) * 1099511628211ULL;
    }
  }
  s->pattern = hash;
}

/* Pictures of the box at the given interval for the given time; how many, or -1 when the
 * game's memory cannot be read. */
static int TakePictures(pid_t pid, long address, double seconds, double intervalUs,
                        BallSample* samples, int maxSamples) {
  static uint8_t rows[boxRows * screenWidth];
  int n = 0;
  const double end = NowUs() + seconds * 1e6;
  while (n < maxSamples && NowUs() < end) {
    const double before = NowUs();
    struct iovec local = {rows, sizeof rows};
    struct iovec remote = {(void*)(address + (long)boxTop * screenWidth), sizeof rows};
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != (ssize_t)sizeof rows) {
      fprintf(stderr, "frame_peek: cannot read the game's screen\n");
      return -1;
    }
    const double after = NowUs();
    BallSample* s = &samples[n++];
    s->timeUs = (before + after) / 2;
    FindRedPixels(rows, s);
    if (intervalUs > 0) SleepUs(intervalUs - (NowUs() - before));
  }
  return n;
}

static void DumpPictures(const BallSample* samples, int n) {
  if (getenv("FRAME_PEEK_DUMP") == NULL) return;
  FILE* dump = fopen(getenv("FRAME_PEEK_DUMP"), "w");
  for (int i = 0; dump != NULL && i < n; ++i)
    fprintf(dump, "%.1f %d %d %d %d\n", samples[i].timeUs - samples[0].timeUs, samples[i].minX,
            samples[i].minY, samples[i].width, samples[i].height);
  if (dump != NULL) fclose(dump);
}

typedef struct {
  int width, height;    /* of the whole ball's red pixels */
  int offsetX, offsetY; /* from the sprite's corner to its first red pixels */
} BallShape;

/* A read can catch the sprite half copied: only pictures of the whole ball count, the
 * pattern of red pixels seen most often. The others are marked as no ball seen. */
static BallShape KeepWholeBalls(BallSample* samples, int n) {
  BallShape shape = {0, 0, 0, 0};
  uint64_t ballPattern = 0;
  int bestVotes = 0;
  for (int i = 0; i < n && i < 4000; ++i) {
    if (samples[i].width == 0) continue;
    int votes = 0;
    for (int j = 0; j < n && j < 4000; ++j) votes += samples[j].pattern == samples[i].pattern;
    if (votes > bestVotes) {
      bestVotes = votes;
      ballPattern = samples[i].pattern;
      shape.width = samples[i].width;
      shape.height = samples[i].height;
    }
  }
  for (int i = 0; i < n; ++i)
    if (samples[i].pattern != ballPattern) samples[i].width = 0;
  return shape;
}

/* Where the sprite's corner lies in a picture; false unless it is of the whole ball, on
 * the path. */
static bool CornerOf(const BallSample* s, const BallShape* shape, int* x, int* y) {
  *x = s->minX - shape->offsetX;
  *y = s->minY - shape->offsetY;
  return IsWholeBall(s, shape->width, shape->height, *x, *y);
}

/* The red pixels start a little inside the sprite's corner; the offset that puts the most
 * pictures on the path is the one. */
static void FindCornerOffset(const BallSample* samples, int n, BallShape* shape) {
  BallShape tried = *shape;
  int bestOnPath = -1;
  for (tried.offsetX = 0; tried.offsetX <= 8; ++tried.offsetX) {
    for (tried.offsetY = 0; tried.offsetY <= 8; ++tried.offsetY) {
      int onPath = 0;
      for (int i = 0; i < n; ++i) {
        int x, y;
        if (CornerOf(&samples[i], &tried, &x, &y)) ++onPath;
      }
      if (onPath > bestOnPath)
        bestOnPath = onPath, shape->offsetX = tried.offsetX, shape->offsetY = tried.offsetY;
    }
  }
}

/* How many frames on from a frame of the path the place drawn at frame position comes. */
static long FramesAhead(long position, long frame) {
  return ((position - frame) % pathFrames + pathFrames) % pathFrames;
}

/* The frames the ball goes through from frame at of picture i over the next few hundred
 * pictures, each followed to the nearest place ahead. */
static double TravelledFrom(const BallSample* samples, int n, int i, const BallShape* shape,
                            long at) {
  double travelled = 0;
  for (int j = i + 1, seen = 0; j < n && seen < 300; ++j) {
    int nx, ny;
    if (!CornerOf(&samples[j], shape, &nx, &ny)) continue;
    long step = pathFrames;
    for (int d = 0; d < atCount[nx][ny]; ++d) {
      const long ahead = FramesAhead(atPosition[nx][ny][d], at);
      if (ahead < step) step = ahead;
    }
    travelled += (double)step;
    at = (at + step) % pathFrames;
    ++seen;
  }
  return travelled;
}

/* A place on the path is passed more than once, in both directions (the ball retraces its
 * path after a corner): the first picture's frame is the one from which the next few
 * hundred pictures go the shortest way. */
static long FirstFrame(const BallSample* samples, int n, int i, const BallShape* shape, int x,
                       int y) {
  long best = -1;
  double shortest = 1e30;
  for (int c = 0; c < atCount[x][y]; ++c) {
    const double travelled = TravelledFrom(samples, n, i, shape, atPosition[x][y][c]);
    if (travelled < shortest) shortest = travelled, best = atPosition[x][y][c];
  }
  return best;
}

typedef struct {
  double *t, *f; /* time (us) and unwrapped frame of each picture used */
  int used, torn, doubtful, doubtfulInRow, relocks;
  long frame; /* unwrapped frame of the last used picture; below 0 before the first */
  double ratePerUs;
} Following;

/* The frame of the place drawn with its corner at x, y nearest where the rate so far
 * predicts the ball to be, that many frames on. */
static long NearestPredicted(long frame, int x, int y, double predicted, double* error) {
  long best = -1;
  *error = 1e30;
  for (int c = 0; c < atCount[x][y]; ++c) {
    long ahead = FramesAhead(atPosition[x][y][c], frame);
    ahead += pathFrames * lround((predicted - (double)ahead) / pathFrames);
    if (fabs((double)ahead - predicted) < *error)
      *error = fabs((double)ahead - predicted), best = frame + ahead;
  }
  return best;
}

/* Pictures come far closer together than the path is long, so the next one is the nearest
 * place ahead (never behind: a step back would follow the ball's retraced path backwards
 * after a corner), and no further than the ball can have gone since the last (it may have
 * gone less: the game thread too is taken off its core at times). Near a corner the nearest
 * place may be the one on the way in for one on the way out; the next picture sets it
 * right. After a gap long enough for the ball to go a good way round the path, the place
 * nearest where the rate so far predicts. False for a picture to skip. */
static bool NextFrame(Following* follow, int x, int y, double timeUs, long* best) {
  const double dt = timeUs - follow->t[follow->used - 1];
  const double predicted = follow->ratePerUs * dt;
  const bool longGap = follow->ratePerUs > 0 && predicted > pathFrames / 8;
  const double furthest = follow->ratePerUs > 0 ? 1.5 * predicted + 50 : pathFrames / 4.0;
  double bestError = 1e30;
  if (longGap) {
    *best = NearestPredicted(follow->frame, x, y, predicted, &bestError);
  } else {
    for (int c = 0; c < atCount[x][y]; ++c) {
      const long ahead = FramesAhead(atPosition[x][y][c], follow->frame);
      if ((double)ahead < bestError) bestError = (double)ahead, *best = follow->frame + ahead;
    }
  }
  /* A picture at no likely place is a mismatch: skipped, not followed; after many in a
   * row the following has slipped, and takes up the nearest place again. */
  const bool likely = longGap ? bestError <= 0.5 * predicted : bestError <= furthest;
  if (!likely) {
    if (++follow->doubtfulInRow < 30) {
      ++follow->doubtful;
      return false;
    }
    ++follow->relocks;
    *best = NearestPredicted(follow->frame, x, y, predicted, &bestError);
  }
  follow->doubtfulInRow = 0;
  return true;
}

/* Picture i followed along the path, its frame added to those used. */
static void FollowPicture(Following* follow, const BallSample* samples, int n, int i,
                          const BallShape* shape) {
  int x, y;
  if (!CornerOf(&samples[i], shape, &x, &y)) {
    ++follow->torn;
    return;
  }
  long best = -1;
  if (follow->frame < 0)
    best = FirstFrame(samples, n, i, shape, x, y);
  else if (!NextFrame(follow, x, y, samples[i].timeUs, &best))
    return;
  follow->frame = best;
  follow->t[follow->used] = samples[i].timeUs;
  follow->f[follow->used] = (double)best;
  ++follow->used;
  /* The rate is trusted once a few milliseconds of pictures agree on it. */
  const double spanUs = follow->t[follow->used - 1] - follow->t[0];
  if (spanUs > 20000 && follow->used > 100)
    follow->ratePerUs = (follow->f[follow->used - 1] - follow->f[0]) / spanUs;
}

static int WatchBall(pid_t pid, long address, double seconds, double intervalUs) {
  const int maxSamples = (int)(seconds * 1e6 / (intervalUs > 5 ? intervalUs : 5)) + 16;
  BallSample* samples = calloc((size_t)maxSamples, sizeof *samples);
  const int n = TakePictures(pid, address, seconds, intervalUs, samples, maxSamples);
  if (n < 0) return 1;
  DumpPictures(samples, n);
  BallShape shape = KeepWholeBalls(samples, n);
  FindCornerOffset(samples, n, &shape);
  Following follow = {.t = malloc(sizeof(double) * (size_t)n),
                      .f = malloc(sizeof(double) * (size_t)n),
                      .frame = -1};
  for (int i = 0; i < n; ++i) FollowPicture(&follow, samples, n, i, &shape);
  if (follow.used < 20) {
    printf("samples=%d used=%d: too few pictures of the ball\n", n, follow.used);
    return 1;
  }
  printf("samples=%d torn=%d doubtful=%d relocks=%d ", n, follow.torn, follow.doubtful,
         follow.relocks);
  return Report(follow.t, follow.f, follow.used, intervalUs);
}

static int WatchCounter(int mem, long address, double seconds, double intervalUs) {
  const int maxSamples = (int)(seconds * 1e6 / (intervalUs > 5 ? intervalUs : 5)) + 16;
  double* t = malloc(sizeof(double) * (size_t)maxSamples);
  double* f = malloc(sizeof(double) * (size_t)maxSamples);
  int n = 0;
  int16_t last = 0;
  double frames = 0;
  const double end = NowUs() + seconds * 1e6;
  while (n < maxSamples && NowUs() < end) {
    const double before = NowUs();
    int16_t value = 0;
    if (pread(mem, &value, sizeof value, address) != (ssize_t)sizeof value) {
      fprintf(stderr, "frame_peek: cannot read the game's frame count\n");
      return 1;
    }
    const double after = NowUs();
    if (n > 0) frames += ((value - last) % 15000 + 15000) % 15000;
    last = value;
    t[n] = (before + after) / 2;
    f[n] = frames;
    ++n;
    SleepUs(intervalUs - (NowUs() - before));
  }
  if (getenv("FRAME_PEEK_DUMP") != NULL) {
    FILE* dump = fopen(getenv("FRAME_PEEK_DUMP"), "w");
    for (int i = 0; dump != NULL && i < n; ++i) fprintf(dump, "%.1f %.0f\n", t[i] - t[0], f[i]);
    if (dump != NULL) fclose(dump);
  }
  printf("samples=%d ", n);
  return Report(t, f, n, intervalUs);
}

/* The sound path's delay: the speed screen's box appears just before its first music
 * steps, which start the song's first notes at once (at gameSpeed 0, a few microseconds
 * later). The disk sound driver takes a buffer at each callback and writes it to its file
 * through the C library's 4096-byte buffer, which goes out when the next write finds it
 * full: the file grows by 4096 bytes (two buffers of 512 frames) at every second callback,
 * and then holds all but the buffer just taken. Polled beside the box, its growth tells
 * when those callbacks came, and the ones between lie half-way. The first sound after the box
 * is the song's first onset: how far past the frames the driver had taken when the box
 * appeared it lies, and how long after the box the driver took it. */
static int WatchEntry(int mem, long screenAddress, const char* capture, double seconds,
                      double intervalUs) {
  enum { boxCorner = 199 * screenWidth + 2, boxColour = 255, bytesPerFrame = 4 };
  const int maxSamples = (int)(seconds * 1e6 / (intervalUs > 5 ? intervalUs : 5)) + 16;
  double* t = malloc(sizeof(double) * (size_t)maxSamples);
  long* size = malloc(sizeof(long) * (size_t)maxSamples);
  int n = 0;
  double entryUs = -1;
  const double end = NowUs() + seconds * 1e6;
  while (n < maxSamples && NowUs() < end) {
    const double before = NowUs();
    uint8_t corner = 0;
    if (pread(mem, &corner, 1, screenAddress + boxCorner) != 1) {
      fprintf(stderr, "frame_peek: cannot read the game's screen\n");
      return 1;
    }
    struct stat status;
    if (stat(capture, &status) != 0) {
      perror(capture);
      return 1;
    }
    const double after = NowUs();
    t[n] = (before + after) / 2;
    size[n] = (long)status.st_size;
    if (entryUs < 0 && corner == boxColour) entryUs = t[n];
    ++n;
    SleepUs(intervalUs - (NowUs() - before));
  }
  if (entryUs < 0) {
    printf("no speed screen\n");
    return 1;
  }
  /* The callbacks: each growth of the file, and one half-way before it; with the frames
   * the driver had taken by each. */
  const int maxCallbacks = 2 * n + 2;
  double* callbackUs = malloc(sizeof(double) * (size_t)maxCallbacks);
  long* takenFrames = malloc(sizeof(long) * (size_t)maxCallbacks); /* taken by then */
  int callbacks = 0;
  double lastGrowthUs = -1;
  for (int i = 1; i < n; ++i) {
    if (size[i] <= size[i - 1]) continue;
    const long grown = (size[i] - size[i - 1]) / bytesPerFrame;
    if (lastGrowthUs >= 0 && grown == 1024) {
      callbackUs[callbacks] = (lastGrowthUs + t[i]) / 2;
      takenFrames[callbacks++] = size[i] / bytesPerFrame;
    }
    callbackUs[callbacks] = t[i];
    takenFrames[callbacks++] = size[i] / bytesPerFrame + 512;
    lastGrowthUs = t[i];
  }
  long takenAtEntry = -1;
  for (int c = 0; c < callbacks && callbackUs[c] <= entryUs; ++c) takenAtEntry = takenFrames[c];
  if (takenAtEntry < 0) {
    printf("no callback before the speed screen opened\n");
    return 1;
  }
  FILE* file = fopen(capture, "rb");
  if (file == NULL || fseek(file, takenAtEntry * bytesPerFrame, SEEK_SET) != 0) {
    perror(capture);
    return 1;
  }
  long onsetFrame = -1;
  int16_t frame[2];
  for (long k = takenAtEntry; fread(frame, sizeof frame, 1, file) == 1; ++k) {
    if (abs(frame[0]) > 8 || abs(frame[1]) > 8) {
      onsetFrame = k;
      break;
    }
  }
  fclose(file);
  if (onsetFrame < 0) {
    printf("no sound after the speed screen opened\n");
    return 1;
  }
  double takenUs = -1;
  for (int c = 0; c < callbacks && takenUs < 0; ++c)
    if (takenFrames[c] > onsetFrame) takenUs = callbackUs[c];
  printf("onset_past_taken_ms=%.2f onset_taken_after_ms=%.2f onset_on_buffer_start=%d\n",
         (double)(onsetFrame - takenAtEntry) * 1000.0 / 44100.0,
         takenUs < 0 ? -1.0 : (takenUs - entryUs) / 1e3, onsetFrame % 512 == 0);
  return 0;
}

/* Every onset in a capture file (sound after at least 10 ms of quiet), and how many of
 * them lie on the first frame of one of the driver's 512-frame buffers: where a write that
 * came too late for its own frame goes in. By chance, one in 512 would. */
static int CountBufferStarts(const char* capture) {
  FILE* file = fopen(capture, "rb");
  if (file == NULL) {
    perror(capture);
    return 1;
  }
  long onsets = 0, onBufferStart = 0, quiet = 441;
  int16_t frame[2];
  for (long k = 0; fread(frame, sizeof frame, 1, file) == 1; ++k) {
    if (abs(frame[0]) <= 8 && abs(frame[1]) <= 8) {
      ++quiet;
      continue;
    }
    if (quiet >= 441) {
      ++onsets;
      onBufferStart += k % 512 == 0;
    }
    quiet = 0;
  }
  fclose(file);
  printf("onsets=%ld on_buffer_start=%ld\n", onsets, onBufferStart);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "buffer-starts") == 0) return CountBufferStarts(argv[2]);
  const int known = argc >= 2 && (strcmp(argv[1], "ball") == 0 || strcmp(argv[1], "counter") == 0 ||
                                  strcmp(argv[1], "entry") == 0 || strcmp(argv[1], "int32") == 0);
  if (!known || argc != (strcmp(argv[1], "int32") == 0   ? 4
                         : strcmp(argv[1], "entry") == 0 ? 7
                                                         : 6)) {
    fprintf(stderr,
            "usage: frame_peek ball|counter PID ADDRESS SECONDS INTERVAL_US\n"
            "       frame_peek entry PID SCREEN_ADDRESS CAPTURE_FILE SECONDS INTERVAL_US\n"
            "       frame_peek int32 PID ADDRESS\n"
            "       frame_peek buffer-starts CAPTURE_FILE\n");
    return 2;
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/%s/mem", argv[2]);
  const int mem = open(path, O_RDONLY);
  if (mem < 0) {
    perror(path);
    return 1;
  }
  const long address = strtol(argv[3], NULL, 0);
  if (strcmp(argv[1], "int32") == 0) {
    int32_t value = 0;
    if (pread(mem, &value, sizeof value, address) != (ssize_t)sizeof value) return 1;
    printf("%d\n", value);
    return 0;
  }
  if (strcmp(argv[1], "entry") == 0)
    return WatchEntry(mem, address, argv[4], atof(argv[5]), atof(argv[6]));
  const double seconds = atof(argv[4]), intervalUs = atof(argv[5]);
  if (strcmp(argv[1], "ball") == 0) {
    if (!BuildPath()) return 1;
    return WatchBall((pid_t)atol(argv[2]), address, seconds, intervalUs);
  }
  return WatchCounter(mem, address, seconds, intervalUs);
}
