// Whether the GL that a renderer would draw with is a GPU's or a software rasteriser's,
// asked in a child process: loading a GL driver, llvmpipe above all, leaves tens of megabytes
// and a thread a core in the process for good, and the window may well not use it.
#pragma once

enum class GlKind : unsigned char { Gpu, SoftwareRasteriser, None };

// Keeps Mesa from writing its shader cache under the player's home: the game writes no file
// it was not asked for. A player's own setting of the cache variables is left as it is.
void KeepGlCacheOff();

// Starts the child; called before SDL video starts, while this is the program's only thread.
void StartGlProbe();

// The child's answer, waited for at most timeoutMs (None when there is none: no GL, or the
// driver failed). Once only; later calls answer None.
GlKind TakeGlProbeAnswer(int timeoutMs);
