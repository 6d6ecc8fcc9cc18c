#!/usr/bin/env python3
"""Generate the program's artwork: every PNG under src/images, the program
icon (a PNG-in-ICO file), the resource file src/images.qrc, the size list
src/images/manifest.tsv and the catalogue tools/artwork/README.md.

The images are built here as SVG text from the glyphs in glyphs.py and the
name drawn in wordmark.py, and rendered with rsvg-convert (Debian package
librsvg2-bin). The same script with the same renderer writes the same bytes,
so the committed files can be compared with it (--check). The program's
build never runs this script; the generated files are committed.

Usage: generate.py [--check] [--svg-dir DIR]
  --check      render into a temporary folder and report every file that
               differs from the committed one (exit status 1 if any)
  --svg-dir D  also write the SVG text of every image into D
"""

import argparse
import filecmp
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Callable

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import glyphs  # noqa: E402
import wordmark  # noqa: E402

ICO_PATH = "images/zezadaradezed.ico"
ICO_SIZES = (16, 32, 48, 256)
# The Linux desktop's icon theme: the same mark for the menu entry and the package.
DESKTOP_ICON_DIR = "packaging/linux/icons/hicolor"
DESKTOP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def desktop_icon_files():
    return ([f"{DESKTOP_ICON_DIR}/{n}x{n}/apps/vantuai.png" for n in DESKTOP_ICON_SIZES]
            + [f"{DESKTOP_ICON_DIR}/scalable/apps/vantuai.svg"])

# Colours of the two schemes.
C = {
    "accent": {"dark": "#7367F0", "light": "#655CD0"},
    "fg": {"dark": "#D0D2D6", "light": "#4B4B4B"},        # icons that carry meaning
    "sub": {"dark": "#676D7D", "light": "#999999"},       # secondary: arrows, magnifier
    "tab": {"dark": "#D0D2D6", "light": "#959595"},       # unselected tab
    "face": {"dark": "#283046", "light": "#F2F2F6"},      # round button and key face
    "faceline": {"dark": "#3B4253", "light": "#E1E1E1"},
    "signin": {"dark": "#283046", "light": "#FFFFFF"},    # sign-in button face
    "wordmark": {"dark": "#FFFFFF", "light": "#333333"},
    "white": {"dark": "#FFFFFF", "light": "#FFFFFF"},
    "green": {"dark": "#28C76F", "light": "#28C76F"},
    "red": {"dark": "#EA5455", "light": "#EA5455"},
    "muted": {"dark": "#4B5266", "light": "#C4C4C8"},     # a disabled button face
}
DOTS = {"green": "#28C76F", "red": "#EA5455", "grey": "#A8AAAE", "orange": "#FF9F43"}


@dataclass
class Image:
    path: str            # resource path, "images/..."
    width: int
    height: int
    svg: Callable[[], str]   # SVG text at (width, height)
    retina: bool         # also write name@2x.png at twice the size
    what: str
    screen: str


IMAGES = []


def svg_doc(w, h, vb, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{vb}">{body}</svg>')


def stroke_group(glyph, colour, sw):
    return (f'<g fill="none" stroke="{colour}" stroke-width="{sw}" stroke-linecap="round" '
            f'stroke-linejoin="round">{glyphs.GLYPHS[glyph](colour)}</g>')


def icon(glyph, colour, size, pad=0.0, sw=None):
    """A bare glyph; small sizes get heavier lines so they stay visible."""
    if sw is None:
        sw = 2.6 if size <= 14 else 2.2 if size <= 20 else 2.0
    vb = f"{-pad} {-pad} {24 + 2 * pad} {24 + 2 * pad}"
    return lambda: svg_doc(size, size, vb, stroke_group(glyph, colour, sw))


def disc(glyph, face, colour, size, frac=0.44, line=None, sw=2.0):
    """A glyph on a round face (call buttons, floating buttons)."""
    def make():
        s = 100 * frac / 24
        o = (100 - 24 * s) / 2
        border = (f'<circle cx="50" cy="50" r="47.5" fill="{face}" stroke="{line}" stroke-width="2"/>'
                  if line else f'<circle cx="50" cy="50" r="48" fill="{face}"/>')
        body = border + f'<g transform="translate({o:.3f} {o:.3f}) scale({s:.4f})">' \
            + stroke_group(glyph, colour, sw) + "</g>"
        return svg_doc(size, size, "0 0 100 100", body)
    return make


def key_face(scheme):
    """Keypad key: a soft pill, 140 x 70; the screen draws the digit on it."""
    def make():
        return svg_doc(140, 70, "0 0 140 70",
                       f'<rect x="1" y="1" width="138" height="68" rx="34" fill="{C["face"][scheme]}" '
                       f'stroke="{C["faceline"][scheme]}" stroke-width="1.5"/>')
    return make


def dot(colour, size=8):
    return lambda: svg_doc(size, size, "0 0 8 8", f'<circle cx="4" cy="4" r="3.6" fill="{colour}"/>')


def mark_body(accent):
    """The program's mark on a 100 x 100 grid: handset and spark on a rounded square."""
    return (f'<rect x="2" y="2" width="96" height="96" rx="24" fill="{accent}"/>'
            f'<g transform="translate(17 21) scale(2.7)">{glyphs.handset("#FFFFFF")}</g>'
            f'<g transform="translate(56 13) scale(1.3)">{glyphs.sparkle("#FFFFFF")}</g>')


def mark(accent, size):
    return lambda: svg_doc(size, size, "0 0 100 100", mark_body(accent))


def logo_wide(scheme):
    """Mark at the left, the name at the right; 204 x 37."""
    def make():
        h = 37
        text_h = 21.0
        s = text_h / 12
        x = 37 + 9
        body = (f'<g transform="scale(0.37)">{mark_body(C["accent"][scheme])}</g>'
                f'<g transform="translate({x:.2f} {(h - text_h) / 2:.2f}) scale({s:.4f})">'
                f'{wordmark.draw(C["wordmark"][scheme], C["accent"][scheme], stroke=1.45)}</g>')
        return svg_doc(204, h, f"0 0 204 {h}", body)
    return make


def add(path, w, h, svg, retina, what, screen):
    IMAGES.append(Image(path, w, h, svg, retina, what, screen))


def pair(light, dark, w, h, maker, retina, what, screen):
    """A light and a dark image; maker(scheme) returns the SVG function."""
    add(light, w, h, maker("light"), retina, what, screen)
    add(dark, w, h, maker("dark"), retina, what, screen)


def std_pair(folder, name, w, h, maker, retina, what, screen):
    """images/<folder>_light/<name>.png and images/<folder>_dark/<name>_dark.png."""
    pair(f"images/{folder}_light/{name}.png", f"images/{folder}_dark/{name}_dark.png",
         w, h, maker, retina, what, screen)


def build_table():
    # Logos (login, navigation column, about page).
    std_pair("logo", "logo_wide204x37", 204, 37, logo_wide, True,
             "wide logo: mark and the name ヴァントゥAI", "login, navigation column, about")
    std_pair("logo", "logo_icon36", 36, 36, lambda s: mark(C["accent"][s], 36), True,
             "icon-only logo (the mark)", "navigation column narrowed")
    std_pair("logo", "logo_icon64", 64, 64, lambda s: mark(C["accent"][s], 64), True,
             "the mark, large", "about")

    # Navigation column.
    for tab, glyph, label in (("address", "contacts", "電話帳"), ("history", "history", "履歷"),
                              ("setting", "gear", "設定")):
        std_pair("control", f"control_icon36_{tab}_selected", 36, 36,
                 lambda s, g=glyph: icon(g, C["accent"][s], 36, pad=3), True,
                 f"tab {label}, selected (accent)", "navigation column")
        std_pair("control", f"control_icon36_{tab}_normal", 36, 36,
                 lambda s, g=glyph: icon(g, C["tab"][s], 36, pad=3), True,
                 f"tab {label}, not selected", "navigation column")
    std_pair("control", "control_icon40_call_default", 40, 40,
             lambda s: disc("handset", C["green"][s], "#FFFFFF", 40, frac=0.5), True,
             "call button: opens the dialer", "navigation column")

    # Dialer.
    std_pair("dialer", "number_dialbutton14070_normal", 140, 70, key_face, False,
             "keypad key face (the screen draws the digit)", "dialer")
    std_pair("dialer", "number_icon100_dial_default", 100, 100,
             lambda s: disc("handset", C["green"][s], "#FFFFFF", 100), False,
             "dial button; also the answer button", "dialer, in-call")
    std_pair("dialer", "number_icon16_phone_default", 16, 16,
             lambda s: icon("handset", C["fg"][s], 16), True,
             "phone icon at the left of the outbound selector", "dialer")
    std_pair("dialer", "number_icon12_arrow_down_default", 12, 12,
             lambda s: icon("chevron_down", C["sub"][s], 12), True,
             "drop-down arrow of the outbound selector", "dialer")
    std_pair("dialer", "number_icon40_delete_default", 40, 40,
             lambda s: icon("backspace", C["fg"][s], 40, pad=4), True,
             "delete button (backspace)", "dialer")

    # In-call screen.
    for name, glyph, face, colour, what in (
            ("call1_icon100_mic_normal", "mic", "face", "fg", "mute button, microphone on"),
            ("call1_icon100_mic_selected", "mic_off", "accent", "white", "mute button, muted"),
            ("call1_icon100_keyboard_normal", "keypad", "face", "fg", "keypad button"),
            ("call1_icon100_reserve_normal", "pause", "face", "fg", "hold button, not held"),
            ("call1_icon100_reserve_normal-1", "pause", "accent", "white", "hold button, held"),
            ("call1_icon100_transfer_normal", "forward", "face", "fg", "transfer button"),
            ("call1_icon100_hangup", "hangup", "red", "white", "hang-up and reject button")):
        std_pair("oncall", name, 100, 100,
                 lambda s, g=glyph, f=face, c=colour: disc(g, C[f][s], C[c][s], 100), False,
                 what, "in-call, in-call keypad")

    # In-call keypad: its key face (the two schemes are named differently).
    pair("images/oncall_dialer_light/call3_icon14070_keyboard_selected.png",
         "images/oncall_dialer_dark/call4_icon14070_keyboard_selected_dark.png",
         140, 70, key_face, False, "keypad key face", "in-call keypad")

    # Transfer picker and transfer in progress.
    std_pair("transfer", "transfer_icon24_back_default", 24, 24,
             lambda s: icon("arrow_left", C["fg"][s], 24), True, "back arrow", "transfer picker")
    std_pair("transfer", "transfer_icon24_dial_default", 24, 24,
             lambda s: disc("handset", C["green"][s], "#FFFFFF", 24, frac=0.55, sw=2.4), True,
             "dial the typed number (usable)", "transfer picker")
    std_pair("transfer", "transfer_icon24_dial_disabled", 24, 24,
             lambda s: disc("handset", C["muted"][s], "#FFFFFF", 24, frac=0.55, sw=2.4), True,
             "dial the typed number (not usable)", "transfer picker")
    std_pair("transfer", "transfer_icon12_arrow_down_default", 12, 12,
             lambda s: icon("chevron_down", C["sub"][s], 12), True,
             "drop-down arrow of the department selector", "transfer picker")
    std_pair("transfer", "transfer_icon24_close_default", 24, 24,
             lambda s: icon("close", C["fg"][s], 24), True,
             "close the phone chooser or the confirmation panel", "transfer picker")
    std_pair("transfer", "transfer_icon24_check_default", 24, 24,
             lambda s: icon("check", C["accent"][s], 24), True,
             "take the number under the cursor (tick)", "transfer picker")
    std_pair("transfer", "transfer_icon100_hangup_default", 100, 100,
             lambda s: disc("hangup", C["red"][s], "#FFFFFF", 100), False,
             "cancel the transfer (hang up the consultation call)", "transfer in progress")
    std_pair("transfer", "transfer_icon100_transfer2_default", 100, 100,
             lambda s: disc("forward", C["accent"][s], "#FFFFFF", 100), False,
             "complete the transfer", "transfer in progress")

    # Status bar and online status picker.
    for name, colour in DOTS.items():
        add(f"images/brelko/mode_icon8_{name}_default.png", 8, 8, dot(colour), True,
            f"{name} dot (registration state, online status); both schemes",
            "status bar, online status picker")
    pair("images/status_light/number_icon14_mode_default.png",
         "images/status_dark/number_icon14_mode_default_dark.png", 14, 14,
         lambda s: icon("chevron_down", C["sub"][s], 14), True,
         "status chip: opens the online status picker", "status bar")
    pair("images/status_light/mode/mode_icon24_customize_default.png",
         "images/status_dark/mode/mode_icon24_customize_default_dark.png", 24, 24,
         lambda s: icon("pencil", C["fg"][s], 24), True,
         "row \"カスタマ...\" (own status or duration)", "online status picker")
    pair("images/status_light/mode/mode_icon24_time_default.png",
         "images/status_dark/mode/mode_icon24_time_default_dark.png", 24, 24,
         lambda s: icon("clock", C["fg"][s], 24), True, "duration row", "online status picker")
    std_pair("status", "status_icon24_back_default", 24, 24,
             lambda s: icon("arrow_left", "#FFFFFF", 24), True,
             "back, white on the accent top bar", "online status picker")
    std_pair("status", "status_icon24_check_default", 24, 24,
             lambda s: icon("check", C["accent"][s], 24), True, "tick of the chosen row",
             "online status picker")

    # Login screen and the sign-in web page.
    pair("images/login_light/cancel_icon24_light.png", "images/login_dark/cancel_icon24_dark.png",
         24, 24, lambda s: icon("close", C["fg"][s], 24), True,
         "cancel the sign-in web page", "sign-in web page")
    std_pair("login", "login_icon16_eye_open", 16, 16, lambda s: icon("eye", C["sub"][s], 16), True,
             "password shown in clear", "login")
    std_pair("login", "login_icon16_eye_closed", 16, 16, lambda s: icon("eye_off", C["sub"][s], 16),
             True, "password masked", "login")
    for name, glyph, colour in (("google", "letter_g", "fg"), ("apple", "letter_a", "fg"),
                                ("microsoft", "grid4", "sub")):
        std_pair("login", f"login_icon30_{name}", 30, 30,
                 lambda s, g=glyph, c=colour: disc(g, C["signin"][s], C[c][s], 30, frac=0.5,
                                                   line=C["faceline"][s], sw=2.6), True,
                 f"sign-in with {name.capitalize()} (a generic glyph, not the provider's mark)",
                 "login")

    # Address book.
    pair("images/address_light/search_light.png", "images/address_dark/search_dark.png", 14, 14,
         lambda s: icon("search", C["sub"][s], 14), True, "magnifier in the search field",
         "address book, transfer picker")
    std_pair("address", "address_icon12_arrow_down_default", 12, 12,
             lambda s: icon("chevron_down", C["sub"][s], 12), True,
             "drop-down arrow of the department selector", "address book")
    for name, glyph, what in (("more_default", "more", "floating button, closed"),
                              ("more_open", "close", "floating button, open"),
                              ("add_default", "person_add", "add a contact"),
                              ("reload_default", "reload", "reload the directory")):
        std_pair("address", f"address_icon60_{name}", 60, 60,
                 lambda s, g=glyph: disc(g, C["accent"][s], "#FFFFFF", 60, sw=2.4), True,
                 what, "address book")

    # Call history.
    for name, glyph, colour, what in (("dialout", "call_outgoing", "accent", "outgoing call"),
                                      ("incoming", "call_incoming", "green", "incoming call"),
                                      ("missed", "call_missed", "red", "missed call")):
        std_pair("history", f"history_icon12_{name}_default", 12, 12,
                 lambda s, g=glyph, c=colour: icon(g, C[c][s], 12), True, what, "history")
    std_pair("history", "history_icon20_add_default", 20, 20,
             lambda s: icon("person_add", C["accent"][s], 20), True,
             "add the number to the directory", "history")

    # Settings, audio, about.
    std_pair("setting", "setting_icon16_logout_default", 16, 16,
             lambda s: icon("logout", C["accent"][s], 16), True, "log out", "settings")
    std_pair("setting", "setting_icon12_chevron_right_default", 12, 12,
             lambda s: icon("chevron_right", C["sub"][s], 12), True, "row chevron", "settings")
    for name, glyph, what in (("account", "person", "account row"), ("about", "info", "version row"),
                              ("terms", "document", "terms row"), ("media", "speaker", "media row"),
                              ("debug", "bug", "debug mode row")):
        std_pair("setting", f"setting_icon20_{name}_default", 20, 20,
                 lambda s, g=glyph: icon(g, C["sub"][s], 20), True, what, "settings")
    for name, glyph, what in (("speaker", "speaker", "speaker section"),
                              ("ringtone", "bell", "ring tone section"),
                              ("mic", "mic", "microphone section"),
                              ("gain", "sliders", "microphone gain section")):
        std_pair("audio", f"audio_icon16_{name}_default", 16, 16,
                 lambda s, g=glyph: icon(g, C["sub"][s], 16), True, what, "audio settings")


def retina_path(path):
    stem, ext = os.path.splitext(path)
    return f"{stem}@2x{ext}"


def render(svg_text, out_png, w, h):
    os.makedirs(os.path.dirname(out_png), exist_ok=True)
    subprocess.run(["rsvg-convert", "--width", str(w), "--height", str(h), "--format", "png",
                    "--output", out_png], input=svg_text.encode("utf-8"), check=True)


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def ico_bytes(pngs):
    """An ICO container whose images are stored as PNG (allowed since Windows Vista)."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    entries, blobs, offset = b"", b"", 6 + 16 * len(pngs)
    for data in pngs:
        w, h = png_size(data)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs


def qrc_text(paths):
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
    lines += [f"    <file>{p}</file>" for p in paths]
    lines += ["</qresource>", "</RCC>", ""]
    return "\n".join(lines)


README_HEAD = """# Artwork

The program's own images: flat line glyphs on a 24-unit grid with round caps,
in a light and a dark set. Everything here is drawn by `generate.py` (glyphs in
`glyphs.py`, the name ヴァントゥAI as strokes in `wordmark.py`, no fonts), which
writes the PNGs under `src/images/`, the program icon `src/images/zezadaradezed.ico`
(PNG-in-ICO, 16, 32, 48 and 256 px) and its Linux desktop icons under
`packaging/linux/icons/hicolor/` (16 to 512 px and scalable), `src/images.qrc`, `src/images/manifest.tsv`
(path and size of every image, read by the unit test `tst_images`) and this file.

Generating is a developer step; the build only uses the committed files.

    apt-get install librsvg2-bin       # rsvg-convert
    python3 tools/artwork/generate.py  # write everything
    python3 tools/artwork/generate.py --check   # compare the committed files
    python3 tools/artwork/contact_sheet.py /tmp/sheet.png   # every image on both grounds, to look at

Colours: accent #7367F0 dark / #655CD0 light; secondary #676D7D / #999999;
glyphs #D0D2D6 / #4B4B4B; button faces #283046 / #F2F2F6; red #EA5455 (hang up),
green #28C76F (dial, answer).

Naming: `images/<screen>_light/<name>.png` with its partner
`images/<screen>_dark/<name>_dark.png` (a light name ending in `_light` has the
partner ending in `_dark`; the in-call keypad face is the one exception:
`call3_…` light, `call4_…_dark` dark). `images/brelko/` serves both schemes.
Images marked 2× also exist as `<name>@2x.png`, which Qt Quick's `Image`
picks by itself on high-density screens. Sizes are in pixels; in the resources
every path below is `qrc:/images/…` (`:/images/…` from C++).

| path | size | 2× | shows | screen |
|---|---|---|---|---|
"""


def generate(out_root, svg_dir=None):
    """Write every generated file below out_root (laid out as the repository)."""
    resources = []
    manifest = ["# path\twidth\theight"]
    rows = []
    for img in IMAGES:
        svg = img.svg()
        if svg_dir:
            p = os.path.join(svg_dir, img.path[len("images/"):-4] + ".svg")
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "w", encoding="utf-8") as f:
                f.write(svg)
        render(svg, os.path.join(out_root, "src", img.path), img.width, img.height)
        resources.append(img.path)
        manifest.append(f"{img.path}\t{img.width}\t{img.height}")
        if img.retina:
            render(svg, os.path.join(out_root, "src", retina_path(img.path)), 2 * img.width,
                   2 * img.height)
            resources.append(retina_path(img.path))
            manifest.append(f"{retina_path(img.path)}\t{2 * img.width}\t{2 * img.height}")
        rows.append(f"| `{img.path[len('images/'):]}` | {img.width}×{img.height} | "
                    f"{'yes' if img.retina else ''} | {img.what} | {img.screen} |")

    pngs = []
    with tempfile.TemporaryDirectory() as tmp:
        for size in ICO_SIZES:
            p = os.path.join(tmp, f"{size}.png")
            render(mark(C["accent"]["dark"], size)(), p, size, size)
            with open(p, "rb") as f:
                pngs.append(f.read())
    with open(os.path.join(out_root, "src", ICO_PATH), "wb") as f:
        f.write(ico_bytes(pngs))
    for size in DESKTOP_ICON_SIZES:
        render(mark(C["accent"]["dark"], size)(),
               os.path.join(out_root, f"{DESKTOP_ICON_DIR}/{size}x{size}/apps/vantuai.png"), size, size)
    scalable = os.path.join(out_root, f"{DESKTOP_ICON_DIR}/scalable/apps/vantuai.svg")
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w", encoding="utf-8") as f:
        f.write(mark(C["accent"]["dark"], 256)())
    resources.insert(0, ICO_PATH)
    manifest.insert(1, f"{ICO_PATH}\t256\t256")
    rows.insert(0, f"| `zezadaradezed.ico` | 16, 32, 48, 256 | | program icon: window, tray, "
                   f"message boxes | all windows |")

    with open(os.path.join(out_root, "src", "images.qrc"), "w", encoding="utf-8") as f:
        f.write(qrc_text(resources))
    with open(os.path.join(out_root, "src", "images", "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    os.makedirs(os.path.join(out_root, "tools", "artwork"), exist_ok=True)
    with open(os.path.join(out_root, "tools", "artwork", "README.md"), "w", encoding="utf-8") as f:
        f.write(README_HEAD + "\n".join(rows) + "\n")
    return resources


def generated_files(resources):
    return (["src/" + p for p in resources]
            + ["src/images.qrc", "src/images/manifest.tsv", "tools/artwork/README.md"]
            + desktop_icon_files())


def image_files_on_disk(root):
    found = []
    base = os.path.join(root, "src", "images")
    for d, _, files in os.walk(base):
        for name in files:
            if name.endswith((".png", ".ico")):
                found.append(os.path.relpath(os.path.join(d, name), root))
    return sorted(found)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--svg-dir")
    args = ap.parse_args()
    if shutil.which("rsvg-convert") is None:
        sys.exit("rsvg-convert not found: apt-get install librsvg2-bin")
    build_table()
    paths = [i.path for i in IMAGES]
    if len(set(paths)) != len(paths):
        sys.exit("duplicate image path in the table")

    if args.check:
        with tempfile.TemporaryDirectory() as tmp:
            resources = generate(tmp, args.svg_dir)
            wanted = generated_files(resources)
            bad = [p for p in wanted if not os.path.exists(os.path.join(ROOT, p))
                   or not filecmp.cmp(os.path.join(tmp, p), os.path.join(ROOT, p), shallow=False)]
            stray = sorted(set(image_files_on_disk(ROOT)) - set(wanted))
        for p in bad:
            print("differs:", p)
        for p in stray:
            print("not generated:", p)
        print(f"{len(wanted)} files checked, {len(bad)} differ, {len(stray)} stray")
        return 1 if bad or stray else 0

    resources = generate(ROOT, args.svg_dir)
    wanted = set(generated_files(resources))
    for p in image_files_on_disk(ROOT):
        if p not in wanted:
            os.remove(os.path.join(ROOT, p))
            print("removed", p)
    print(f"{len(resources)} resources written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
