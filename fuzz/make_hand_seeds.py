#!/usr/bin/env python3
"""Writes the hand-made seeds of the frame, LE report, colour-setting and
sensor-definition targets into fuzz/corpus (the capture-file seeds come from
the program's own writer: noverascope-fuzz-seeds). Each seed starts with the
set-up bytes its target reads first (see fuzz/targets)."""
import os
import struct
import sys

top = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(top, "corpus")


def write(target, name, data):
    os.makedirs(os.path.join(corpus, target), exist_ok=True)
    with open(os.path.join(corpus, target, name), "wb") as f:
        f.write(bytes(data))


# --- frame ---------------------------------------------------------------------
# Indexes into the target's tables.
CODES = [1, 11, 53, 54, 60, 80, 83, 100, 161, 573, 606, 607, 609, 613, 659, 684]
RATES = [1, 10, 50, 100, 1000, 10000, 32000, 100000]
TOTALS = [2, 7, 100, 1000, 1023, 1024]
TICKS = [1, 2, 5, 20, 100, 333]


def frame_setup(active=0x1, codes=(60, 1, 1, 1), digital=(0, 0, 0, 0), inputs=0, mode=0, sum_byte=0,
                flags=0, second=0, rate=1000, link=0, hid=1, capture=0, remote=0, total=100, tick=20,
                stimulus=0, seed=1):
    out = [active]
    for c, d in zip(codes, digital):
        if c in CODES:
            out.append(CODES.index(c))
        else:
            out.append(0x80)
            out += list(struct.pack("<H", c))
        out.append(d + 1)
    out += [inputs + 1, mode, sum_byte, flags, second + 1, RATES.index(rate), link, hid + 5, capture]
    out += list(struct.pack("<H", remote))
    out += [TOTALS.index(total), TICKS.index(tick), stimulus]
    out += list(struct.pack("<I", seed))
    return out


def channel_data(samples):
    out = [0xAA, len(samples) - 1, 0x01]
    for v in samples:
        out += [0x10 | ((v >> 8) & 0x0F), v & 0xFF]
    return out + [0x55]


def data_block(samples):
    out = [0xAA, 2 + 2 * len(samples), 33]
    for v in samples:
        out += [(v >> 8) & 0x0F, v & 0xFF]
    return out + [0x55]


ramp = [(i * 37) & 0xFFF for i in range(40)]
sensor_ids = [0xAA, 25, 6] + [1, 5, 2, 7, 0, 0, 3, 1] + [0] * 7 + [4, 0, 54, 2, 0, 0, 0, 0, 0] + [0x55]
single_id = [0xAA, 3, 38, 0x07, 0xD0, 0x55]
acks = [0xAA, 2, 5, 0, 0x55, 0xAA, 2, 13, 0, 0x55, 0xAA, 1, 3, 0x55, 0xAA, 1, 4, 0x55, 0xAA, 1, 2, 0x55]

write("frame", "analogue-one-channel", frame_setup() + channel_data(ramp) * 4)
write("frame", "analogue-four-channels",
      frame_setup(active=0xF, codes=(60, 161, 53, 100)) + channel_data(ramp) * 6 + data_block(ramp[:20]))
write("frame", "edge-sensors", frame_setup(active=0xF, codes=(573, 606, 607, 659), total=7, tick=1)
      + channel_data([0, 4000] * 20) * 4)
write("frame", "sum-channel", frame_setup(active=0x7, codes=(60, 60, 60, 1), sum_byte=1 | (0 << 1) | (1 << 3) | (2 << 5))
      + channel_data(ramp) * 3)
for mode in range(1, 6):
    write("frame", "digital-mode-%d" % mode,
          frame_setup(active=0x3, codes=(83, 83, 1, 1), digital=(1, 2, 0, 0), inputs=2, mode=mode)
          + channel_data([0x0F0F, 0x00F0, 0x0FFF, 0x0000] * 5) * 3)
write("frame", "hid-pipe", frame_setup(active=0x3, codes=(60, 161, 1, 1), link=0x04 | 2, hid=8)
      + channel_data(ramp[:8]) * 5)
write("frame", "bluetooth-serial", frame_setup(active=0x1, link=0x08) + channel_data(ramp) * 3 + acks)
write("frame", "identity-replies", frame_setup(capture=1) + sensor_ids + single_id + acks
      + [0xAA, 1, 2, 0x55])
write("frame", "zeroing-equalising", frame_setup(active=0x33, codes=(60, 60, 1, 1), capture=0x04 | 0x10, tick=5)
      + channel_data(ramp) * 8)
write("frame", "timed-stop", frame_setup(active=0x1, capture=0x02, total=7, tick=2) + channel_data(ramp) * 2)
write("frame", "remote-log", frame_setup(active=0x1, capture=0x20, remote=50, tick=5) + channel_data(ramp) * 3)
write("frame", "stimulus", frame_setup(active=0x3, codes=(60, 60, 1, 1), stimulus=0x03 | (1 << 2) | (1 << 4),
                                        rate=10, tick=5) + channel_data(ramp) * 3)
write("frame", "weather", frame_setup(active=0xD, codes=(60, 1, 60, 60), capture=0x40) + channel_data(ramp) * 3)
write("frame", "junk-and-long-len", frame_setup() + [0xAA, 0xFF, 0x01] + [0x12] * 300 + [0xAA, 0x00, 0x33, 0x55,
                                                     0xAA, 0x10, 0x99, 0x55, 0xAA, 0x02, 0x06, 0x55])

# --- ble_reports -----------------------------------------------------------------
def ble_setup(mode=0, rate=1, slots=(0, 0, 1, 1), channels=((0, 0, 0, 0, 1),) * 4):
    out = [mode, rate]
    out += list(slots)
    for active_off, unit, sub, subcode, ident in channels:
        out += [active_off | ((unit + 1) << 1), sub + 1, subcode, ident]
    return out


def words(*ws):
    return b"".join(struct.pack("<H", w & 0xFFFF) for w in ws)


def packet(ctl, data):
    return [ctl, len(data)] + list(data)


plain = ble_setup(channels=((0, 0, 0, 1, 4), (0, 0, 1, 2, 2), (1, -1, 0, 0, 0), (1, -1, 0, 0, 0)))
report12 = words(1200, 2400, 0, 0, 2700, 0)
report18 = words(1200, 2400, 3600, 0, 2700, 5005, 1, 2, 3)
report24 = words(100, 200, 300, 400, 2700, 5001, 1, 2, 3, 4, 5, 6)
loginfo = words(0xA3A3, 2, 600, 6000) + bytes([1, 0, 0, 0])
write("ble_reports", "plain-unit",
      plain + packet(0, report12) + packet(0x04, words(*range(0, 4000, 97))) * 3 + packet(0, b""))
write("ble_reports", "unit-codes", plain + packet(0, report18) + packet(1, report24) + packet(0, report12))
write("ble_reports", "photogates",
      ble_setup(slots=(0x0A, 0, 1, 1), channels=((0, 0, 0, 0, 6), (0, 0, 1, 0, 5), (1, -1, 0, 0, 0), (1, -1, 0, 0, 0)))
      + packet(0x04, words(0xAAAA, 0x5555, 0xFFFF, 0x0000)) * 3)
write("ble_reports", "remote-log", plain + packet(0, report12) + packet(0x10, loginfo) + packet(0x10, loginfo[:10])
      + packet(0x0C, words(*range(50))) * 2 + packet(0x00, b""))
write("ble_reports", "two-units",
      ble_setup(channels=((0, 0, 0, 1, 4), (0, 1, 0, 2, 2), (0, 1, 1, 3, 1), (1, -1, 0, 0, 0)))
      + packet(0, report12) + packet(1, report18) + (packet(0x04, words(1, 2, 3)) + packet(0x05, words(4, 5))) * 4)

# --- color_setting -------------------------------------------------------------------
write("color_setting", "default", b"46080l 180l 11796480l 11842560l 16768220l 1 16777215l")
write("color_setting", "wide-line", b"1l 2l 3l 4l 5l 9 4294967295l\n")
write("color_setting", "missing-l", b"46080 180l 11796480l\n")
write("color_setting", "negative-width", b"0l 0l 0l 0l 0l -3 0l")
write("color_setting", "empty", b"")
write("color_setting", "long-line", b"1l " * 60)

# --- sensor_definitions --------------------------------------------------------------
# The shipped set, each file under its selector, and a few damaged ones.
shipped = os.path.join(os.path.dirname(top), "data", "install")
FILES = ["uvf54/uvf.txt", "uvf54/uvf_ex.txt", "uvf54/sensors.txt", "uvf54/sensors_ex.txt", "groups.txt",
         "uvf54/AUTOIDLOAD.txt", "uvf54/AutoID.txt", "uvf54/AUTOIDLOAD.txt"]
for i, name in enumerate(FILES):
    with open(os.path.join(shipped, name), "rb") as f:
        data = f.read()
    # The head of the file (whole lines, up to 3 KB), so that a seed stays small.
    head = data[:3072]
    if b"\n" in head and len(data) > len(head):
        head = head[:head.rindex(b"\n") + 1]
    write("sensor_definitions", "shipped-%d-%s" % (i, os.path.basename(name)), [i] + list(head))
write("sensor_definitions", "uvf-gaps", [0] + list(b"VR 1 2 3\nSS 1 0 0 0 1 0 0 0 1 2 3 4 5 6 7 0 5 0 1\n"
                                                     b"SS 5 0 0 0 1 0 0 0 1 2 3 4 5 6 7 0 5 0 1e40\nSS 3\nSS x\nSS 99999\n"))
write("sensor_definitions", "sensors-no-bom", [2] + list("1 1 60 V 2 0 5 Voltage\n".encode("utf-16-le")))
write("sensor_definitions", "sensors-bad-rows",
      [3] + list(b"\xff\xfe" + "VR 1 2\n1 1 60 V 2 0 5 Voltage\n\r\n1 x\n31 199 4000 m/s^2 1 -1e39 5\n7 7 7 u 1 0 1".encode("utf-16-le")))
write("sensor_definitions", "groups-tabs", [4] + list(b"VR 1 2 3 x\nOne\tTwo\r\nThree\t"))
write("sensor_definitions", "autoidload-short", [5] + list(b"VR 54\nx\n3\t\t//Total Index\n-\n1 2\n3 4\n"))
write("sensor_definitions", "autoidload-many", [7] + list(b"VR 54\nx\n150\t\t//Total Index\n-\n" + b"1 2\n" * 310))
write("sensor_definitions", "autoid-ranges", [6] + list(b"VR 1 2 3 4\n1 0 2\n31 0 1\n1 200 1\n-1 5 1\n2 3 -4\n"))
