#!/usr/bin/env python3
"""Writes the seed corpora of the network play's fuzz targets.

Usage: make_net_seeds.py CORPUS_DIR
net-packet: one message of each kind as it crosses the network, and a few just outside a
limit, and a whole picture's payload (made with the zstd command). match-file: short match
files (docs/match-format.md), whole and cut.
"""
import hashlib
import struct
import subprocess
import sys
from pathlib import Path


def varint(v):
    out = b""
    while v >= 0x80:
        out += bytes([(v & 0x7F) | 0x80])
        v >>= 7
    return out + bytes([v])


def fm_writes(writes):
    body = bytes([8]) + struct.pack("<HQ", len(writes), writes[0][0])
    last = writes[0][0]
    for time, reg, value in writes:
        body += varint(time - last) + bytes([reg, value])
        last = time
    return body


def messages():
    return {
        "keys": bytes([1]) + struct.pack("<I", 17) + bytes([3, 1]) + b"w" + bytes([2, 0]) + b"H" + bytes([1, 13]),
        "seat-taken": bytes([2]),
        "paused": bytes([3]),
        "resumed": bytes([4]),
        "bye": bytes([5]),
        "ack": bytes([6]) + struct.pack("<I", 41),
        "keep-alive": bytes([7]),
        "fm": fm_writes([(1000, 0xB0, 0x31), (1000, 0xA0, 0x98), (5000, 0x20, 1)]),
        "picture-whole": bytes([9]) + struct.pack("<IIq", 1, 0xFFFFFFFF, 10**9) + bytes(24),
        "picture-delta": bytes([9]) + struct.pack("<IIq", 2, 1, 10**9 + 16_666_667) + bytes(24),
        "text": bytes([10]) + b"Bye!\r\n",
    }


def record(time, message):
    head = struct.pack("<Iq", len(message), time)
    check = hashlib.blake2b(head + message, digest_size=16).digest()[:8]
    return head + message + check


def match_file(records):
    header = b"BTMATCH\x1a" + struct.pack("<HHHH", 1, 16, 320, 200)
    return header + b"".join(record(t, m) for t, m in records)


def main():
    out = Path(sys.argv[1])
    packets = out / "net-packet"
    matches = out / "match-file"
    packets.mkdir(parents=True, exist_ok=True)
    matches.mkdir(parents=True, exist_ok=True)
    all_messages = messages()
    for name, body in all_messages.items():
        (packets / name).write_bytes(body)
    (packets / "hello").write_bytes(b"BTNH" + bytes([1, 1]) + bytes(64))
    (packets / "welcome").write_bytes(b"BTNH" + bytes([1, 2]) + bytes(32) + bytes([1]) + bytes(32))
    (packets / "refusal").write_bytes(b"BTNH" + bytes([1, 3, 1]))
    (packets / "keys-too-many").write_bytes(bytes([1]) + struct.pack("<I", 0) + bytes([65, 1]) + b"w")
    # a court: the graphics screen, a palette, a top and a bottom line
    picture = bytes([1]) + bytes(i % 64 for i in range(768)) + bytes(
        15 if i // 320 in (0, 199) else 0 for i in range(64000))
    (packets / "picture-payload").write_bytes(
        subprocess.run(["zstd", "-q", "-1", "--check", "-c"], input=picture,
                       capture_output=True, check=True).stdout)

    rally = [(0, all_messages["picture-whole"]), (5000, all_messages["fm"]),
             (16_000_000, all_messages["picture-delta"]), (20_000_000, all_messages["paused"]),
             (30_000_000, all_messages["resumed"]), (40_000_000, all_messages["text"])]
    whole = match_file(rally)
    (matches / "rally").write_bytes(whole)
    (matches / "header-only").write_bytes(whole[:16])
    (matches / "cut").write_bytes(whole[:-5])
    (matches / "time-back").write_bytes(match_file([(50, all_messages["bye"]),
                                                    (10, all_messages["bye"])]))


if __name__ == "__main__":
    main()
