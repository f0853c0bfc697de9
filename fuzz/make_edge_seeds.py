#!/usr/bin/env python3
"""Writes the edge files of the seed corpus (fuzz/corpus/song and fuzz/corpus/font).

Usage: make_edge_seeds.py TWO_VOICES.zvr BASEFONT.dat CORPUS_DIR
The valid seeds (the compiled test songs, the built songs, basefont.dat) are copied in by
hand; this script derives the edge files from one small valid song and the built font, so
each seed sits just inside or just outside one limit of the loaders.
"""
import struct
import sys
from pathlib import Path


def song(channels, factor, enabled=None, notes=b"", version=1.0, instruments=None):
    count = channels if 0 <= channels <= 16 else 0
    body = b"Zevrin" + struct.pack("<f", version) + struct.pack("<h", channels)
    body += instruments if instruments is not None else bytes(range(16)) * count
    body += struct.pack("<h", factor)
    body += b"".join(struct.pack("<h", 1) for _ in range(count)) if enabled is None else enabled
    return body + notes


def main():
    valid = Path(sys.argv[1]).read_bytes()
    font = Path(sys.argv[2]).read_bytes()
    out = Path(sys.argv[3])
    songs = out / "song"
    fonts = out / "font"
    songs.mkdir(parents=True, exist_ok=True)
    fonts.mkdir(parents=True, exist_ok=True)

    # Rows of two channels with every command and a few notes, so that edge headers still
    # feed the sequencer something to step through when a loader takes them.
    rows = [
        253, 253,  # durations
        25, 50,  # of a quarter and a half second
        252, 254,  # a waveform, a block
        301, 3,  # waveform 1, block 3
        65, 67,  # A and C
        255, 69,  # a hold, and E
        10, 0,  # of a tenth of a second
        17, 15,  # two sharps
        0, 0,
        251, 0,  # the end
    ]
    notes = b"".join(struct.pack("<h", word) for word in rows)
    version_bits = {
        "version-1.1": 0x3F8CCCCD,  # the newest accepted
        "version-too-new": 0x3F8CCCCE,  # the next float above it
        "version-nan": 0x7FC00000,  # compares as not greater, so it is accepted
        "version-minus-inf": 0xFF800000,
    }
    for name, bits in version_bits.items():
        data = valid[:6] + struct.pack("<I", bits) + valid[10:]
        (songs / f"{name}.zvr").write_bytes(data)
    edges = {
        "channels-0": song(0, 4, notes=notes),
        "channels-10": song(10, 4, notes=notes),
        "channels-minus-1": song(-1, 4, notes=notes),
        "channels-32767": song(32767, 4, notes=notes),
        "buffer-0": song(2, 0, notes=notes),
        "buffer-negative": song(2, -1, notes=notes),
        "buffer-overflow": song(9, 3277, notes=notes),  # 10 x 3277 words is past 32767
        "buffer-wraps-to-2": song(2, 21846, notes=notes),  # 3 x 21846 wraps to 2 in 16 bits
        "buffer-largest": song(1, 16383, notes=notes),  # 32766 words, just inside
        "notes-past-buffer": song(1, 1, notes=notes * 8),  # 2 words, 224 bytes of data
        "notes-odd-length": song(2, 8, notes=notes[:-1]),
        "notes-none": song(2, 8),
    }
    for name, data in edges.items():
        (songs / f"{name}.zvr").write_bytes(data)
    (songs / "bad-magic.zvr").write_bytes(b"zevrin" + valid[6:])
    (songs / "every-command.zvr").write_bytes(song(2, 12, notes=notes))
    # Cut inside the version, the channel count, the first instrument, before the buffer
    # factor and inside the enabled words.
    for cut in (8, 11, 20, 44, 47):
        (songs / f"cut-at-{cut}.zvr").write_bytes(valid[:cut])

    (fonts / "one-byte.dat").write_bytes(font[:1])
    (fonts / "two-bytes.dat").write_bytes(font[:2])
    (fonts / "half.dat").write_bytes(font[: len(font) // 2])
    (fonts / "long.dat").write_bytes(font + b"\xff" * 1000)
    (fonts / "every-pixel-set.dat").write_bytes(b"\x01" * len(font))


if __name__ == "__main__":
    main()
