#!/usr/bin/env python3
"""Draw every generated image on the light and the dark background into one
PNG, to look at the set as a whole (not committed; for review only).

Usage: contact_sheet.py OUT.png [--scale N]
Light-set and shared images are placed on "#FFFFFF", dark-set and shared
images on "#151D32". Small images are drawn at 2x (their @2x file when there
is one), so thin lines can be judged.
"""

import argparse
import base64
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import generate  # noqa: E402


def data_uri(path):
    with open(os.path.join(ROOT, "src", path), "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode()


def panel(images, bg, fg, width):
    x = y = 10
    row_h = 0
    parts = []
    for img in images:
        zoom = 2 if max(img.width, img.height) <= 64 else 1
        src = generate.retina_path(img.path) if img.retina and zoom == 2 else img.path
        w, h = img.width * zoom, img.height * zoom
        if x + w + 10 > width:
            x, y, row_h = 10, y + row_h + 22, 0
        if "accent top bar" in img.what:  # white glyphs are drawn for the accent bar
            accent = generate.C["accent"]["dark" if "_dark/" in img.path else "light"]
            parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{accent}"/>')
        parts.append(f'<image x="{x}" y="{y}" width="{w}" height="{h}" href="{data_uri(src)}"/>')
        label = os.path.basename(img.path)[:-4].replace("_default", "").replace("_dark", "")
        parts.append(f'<text x="{x}" y="{y + h + 11}" font-size="8" fill="{fg}" '
                     f'font-family="DejaVu Sans">{label[-28:]}</text>')
        x += max(w, 60) + 14
        row_h = max(row_h, h)
    height = y + row_h + 30
    return parts, height


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    args = ap.parse_args()
    generate.build_table()
    light = [i for i in generate.IMAGES if "_dark/" not in i.path]
    dark = [i for i in generate.IMAGES if "_light/" not in i.path]
    width = 1000
    lp, lh = panel(light, "#FFFFFF", "#333333", width)
    dp, dh = panel(dark, "#151D32", "#B4B7BD", width)
    body = (f'<rect width="{width}" height="{lh}" fill="#FFFFFF"/>' + "".join(lp)
            + f'<g transform="translate(0 {lh})"><rect width="{width}" height="{dh}" fill="#151D32"/>'
            + "".join(dp) + "</g>")
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{lh + dh}">'
           f'{body}</svg>')
    subprocess.run(["rsvg-convert", "--output", args.out], input=svg.encode(), check=True)
    print(args.out)


if __name__ == "__main__":
    main()
