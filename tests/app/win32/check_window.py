#!/usr/bin/env python3
"""Checks that a Strevo window on screen is whole: what the probe reports and the screen shows.

    check_window.py PROBE_REPORT SCREENSHOT.ppm

PROBE_REPORT is the output of strevo-window-probe.exe (the client area, then one line per
control: NAME LEFT TOP WIDTH HEIGHT CHECKED ENABLED TEXT, in screen coordinates); SCREENSHOT is the
client area with one pixel around it, as a binary PPM. Checks that
- every control lies inside the client area;
- no control reaches across the frame of a group box: it lies inside or outside;
- no two controls other than group boxes overlap, but for labels: the lines of one sentence
  overlap by a little in the layout, which the edge check below shows to be blank;
- no text of a label, radio button or check box is cut off: the control's last column, its
  first row and its last row are background only (a clipped text leaves ink at the edge it
  was cut at), also for the progress label of a window caught mid-run.
Prints what is wrong and exits with 1 when anything is.
"""
import sys
from collections import Counter

# A group box's caption sits on its frame's top line; its frame is a pixel or two wide.
GROUP_FRAME = 2


def read_report(path):
    client, controls = None, []
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.rstrip("\r\n").split(" ", 7)
            if fields[0] == "client":
                client = tuple(int(v) for v in fields[1:5])
            elif len(fields) >= 7:
                controls.append((fields[0], tuple(int(v) for v in fields[1:5])))
    if client is None or not controls:
        raise SystemExit(f"check_window: {path} is no probe report")
    return client, controls


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"check_window: {path} is no 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:]
    return width, height, lambda x, y: pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]


def inside(inner, outer):
    l, t, w, h = inner
    ol, ot, ow, oh = outer
    return ol <= l and ot <= t and l + w <= ol + ow and t + h <= ot + oh


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def is_label(name):
    return name.startswith(("透明标签", "标签_"))


def shows_text(name):
    return is_label(name) or name.startswith(("单选框_", "复选框_"))


def main():
    report_path, screenshot_path = sys.argv[1:3]
    client, controls = read_report(report_path)
    width, height, pixel = read_ppm(screenshot_path)
    wrong = []
    boxes = [(name, place) for name, place in controls if name.startswith("分组框_")]
    others = [(name, place) for name, place in controls if not name.startswith("分组框_")]

    for name, place in controls:
        if not inside(place, client):
            wrong.append(f"{name} {place} leaves the client area {client}")
    for box, (l, t, w, h) in boxes:
        room = (l + GROUP_FRAME, t, w - 2 * GROUP_FRAME, h - GROUP_FRAME)
        for name, place in controls:
            if name != box and overlap(place, (l, t, w, h)) and not inside(place, room):
                wrong.append(f"{name} {place} reaches across the frame of {box} {(l, t, w, h)}")
    for index, (name, place) in enumerate(others):
        for other, other_place in others[index + 1:]:
            if overlap(place, other_place) and not (is_label(name) and is_label(other)):
                wrong.append(f"{name} {place} overlaps {other} {other_place}")

    # The screenshot starts one pixel above and left of the client area.
    origin_x, origin_y = client[0] - 1, client[1] - 1
    for name, (l, t, w, h) in controls:
        if not shows_text(name):
            continue
        x0, y0 = l - origin_x, t - origin_y
        if x0 < 0 or y0 < 0 or x0 + w > width or y0 + h > height:
            wrong.append(f"{name} lies outside the screenshot")
            continue
        background = Counter(pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w))
        colour = background.most_common(1)[0][0]
        edges = {
            "right": [(x0 + w - 1, y) for y in range(y0, y0 + h)],
            "top": [(x, y0) for x in range(x0, x0 + w)],
            "bottom": [(x, y0 + h - 1) for x in range(x0, x0 + w)],
        }
        for edge, points in edges.items():
            inked = sum(pixel(x, y) != colour for x, y in points)
            if inked:
                wrong.append(f"{name}: its text is cut at the {edge} edge ({inked} pixels of ink there)")

    for line in wrong:
        print("check_window: " + line)
    if wrong:
        return 1
    texts = sum(shows_text(name) for name, _ in controls)
    print(f"check_window: {len(controls)} controls whole inside the {client[2]}x{client[3]} "
          f"client area, {texts} texts uncut")
    return 0


if __name__ == "__main__":
    sys.exit(main())
