#!/usr/bin/env python3
"""Writes the toolbar icons (32 x 32 SVG) into src/resources/icons/ and the
resource list src/resources/icons.qrc. Run it again after changing a glyph."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "resources", "icons")

INK = "#1f3a5f"
ACCENT = "#d9822b"
GREEN = "#2e8b3a"
RED = "#c0392b"


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
            + body + "</svg>\n")


def speaker(extra=""):
    return (f'<path d="M5 12h5l7-6v20l-7-6H5z" fill="{INK}"/>' + extra)


def folder(extra=""):
    return (f'<path d="M3 8h9l3 3h14v16H3z" fill="{ACCENT}" stroke="{INK}" stroke-width="1.5"/>' + extra)


def moon(extra=""):
    return (f'<path d="M20 4a12 12 0 1 0 8 19A10 10 0 0 1 20 4z" fill="{INK}"/>' + extra)


def mic(extra=""):
    return (f'<rect x="12" y="4" width="8" height="15" rx="4" fill="{INK}"/>'
            f'<path d="M8 15a8 8 0 0 0 16 0M16 23v5M11 28h10" fill="none" stroke="{INK}" stroke-width="2"/>' + extra)


def arrow(d):
    return (f'<path d="{d}" fill="{INK}"/>')


CROSS = f'<path d="M21 10l8 8M29 10l-8 8" stroke="{RED}" stroke-width="3"/>'
SLASH = f'<path d="M4 4l24 24" stroke="{RED}" stroke-width="3"/>'
WAVES = f'<path d="M21 11a6 6 0 0 1 0 10M24 8a10 10 0 0 1 0 16" fill="none" stroke="{GREEN}" stroke-width="2"/>'
AXES = f'<path d="M4 3v25h25" fill="none" stroke="{INK}" stroke-width="2"/>'


def sun(level=None):
    rays = "".join(
        f'<line x1="16" y1="3" x2="16" y2="7" stroke="{ACCENT}" stroke-width="2.5" transform="rotate({a} 16 16)"/>'
        for a in range(0, 360, 45))
    body = f'<circle cx="16" cy="16" r="7" fill="{ACCENT}"/>' + rays
    if level is not None:
        body += (f'<text x="16" y="20.5" font-family="sans-serif" font-size="12" font-weight="bold" '
                 f'text-anchor="middle" fill="{INK}">{level}</text>')
    return body


def magnifier(sign):
    bar = f'<path d="M9 13h10" stroke="{INK}" stroke-width="2.5"/>'
    if sign == "+":
        bar += f'<path d="M14 8v10" stroke="{INK}" stroke-width="2.5"/>'
    return (f'<circle cx="14" cy="13" r="9" fill="#e8f1fb" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M20.5 19.5l8 8" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>' + bar)


ICONS = {
    "save": f'<rect x="4" y="4" width="24" height="24" rx="2" fill="{INK}"/>'
            '<rect x="9" y="4" width="14" height="9" fill="#ffffff"/><rect x="18" y="6" width="3" height="5" fill="' + INK + '"/>'
            '<rect x="8" y="17" width="16" height="9" fill="#dfe8f2"/>',
    "open": folder(),
    "speaker_off": speaker(CROSS),
    "speaker_on": speaker(WAVES),
    "brightness": sun(),
    "settings": f'<circle cx="16" cy="16" r="9" fill="none" stroke="{INK}" stroke-width="6" stroke-dasharray="4.7 2.4"/>'
                f'<circle cx="16" cy="16" r="7" fill="none" stroke="{INK}" stroke-width="3"/>',
    "ch1_vs_ch2": AXES + f'<path d="M6 24C10 8 18 4 28 8" fill="none" stroke="{GREEN}" stroke-width="2"/>'
                  f'<text x="20" y="26" font-family="sans-serif" font-size="8" fill="{INK}">XY</text>',
    "mark_point": f'<path d="M16 3v26M3 16h26" stroke="{INK}" stroke-width="1.5"/>'
                  f'<circle cx="16" cy="16" r="5" fill="{RED}"/>',
    "statistics": f'<text x="16" y="26" font-family="serif" font-size="26" text-anchor="middle" fill="{INK}">&#931;</text>',
    "analysis": AXES + f'<path d="M6 24Q14 4 28 10" fill="none" stroke="{GREEN}" stroke-width="2"/>'
                f'<path d="M7 12L25 6" stroke="{RED}" stroke-width="1.5"/>',
    "zero": f'<text x="14" y="25" font-family="sans-serif" font-size="22" font-weight="bold" text-anchor="middle" '
            f'fill="{INK}">0</text><path d="M24 6v18M20 20l4 5 4-5" fill="none" stroke="{GREEN}" stroke-width="2"/>',
    "equalize": f'<path d="M6 12h20M6 20h20" stroke="{INK}" stroke-width="3.5"/>',
    "blank": '<rect x="6" y="6" width="20" height="20" fill="none" stroke="#9aa5b1" stroke-width="1" stroke-dasharray="2 2"/>',
    "black_white": f'<circle cx="16" cy="16" r="11" fill="#ffffff" stroke="#000000" stroke-width="2"/>'
                   '<path d="M16 5a11 11 0 0 1 0 22z" fill="#000000"/>',
    "show_color": f'<circle cx="11" cy="12" r="7" fill="{RED}" fill-opacity="0.85"/>'
                  f'<circle cx="21" cy="12" r="7" fill="{GREEN}" fill-opacity="0.85"/>'
                  '<circle cx="16" cy="20" r="7" fill="#2a6fdb" fill-opacity="0.85"/>',
    "sleep_on": moon(f'<text x="24" y="12" font-family="sans-serif" font-size="9" fill="{ACCENT}">z</text>'),
    "sleep_off": moon(SLASH),
    "sound_play": f'<path d="M9 5l17 11-17 11z" fill="{GREEN}"/>',
    "sound_pause": f'<rect x="8" y="6" width="6" height="20" fill="{INK}"/><rect x="18" y="6" width="6" height="20" fill="{INK}"/>',
    "open_special": folder(f'<path d="M22 13l1.8 3.7 4 .6-2.9 2.8.7 4-3.6-1.9-3.6 1.9.7-4-2.9-2.8 4-.6z" fill="#fff3a0" stroke="{INK}" stroke-width=".8"/>'),
    "mic_off": mic(SLASH),
    "mic_on": mic(),
    "print": f'<rect x="9" y="4" width="14" height="8" fill="#ffffff" stroke="{INK}" stroke-width="1.5"/>'
             f'<rect x="3" y="12" width="26" height="11" rx="2" fill="{INK}"/>'
             f'<rect x="9" y="19" width="14" height="9" fill="#ffffff" stroke="{INK}" stroke-width="1.5"/>',
    "close": f'<path d="M7 7l18 18M25 7L7 25" stroke="{RED}" stroke-width="4" stroke-linecap="round"/>',
    "about": f'<circle cx="16" cy="16" r="13" fill="{INK}"/><circle cx="16" cy="9" r="2.2" fill="#ffffff"/>'
             '<rect x="14" y="13" width="4" height="12" fill="#ffffff"/>',
    "bluetooth": f'<rect x="6" y="2" width="20" height="28" rx="10" fill="#2a6fdb"/>'
                 '<path d="M11 11l10 10-5 5V6l5 5-10 10" fill="none" stroke="#ffffff" stroke-width="2"/>',
    "start_stop": f'<path d="M4 6l11 10-11 10z" fill="{GREEN}"/><rect x="18" y="7" width="11" height="18" fill="{RED}"/>',
    "sensors": f'<rect x="13" y="2" width="6" height="18" rx="3" fill="{INK}"/>'
               f'<path d="M16 20v6" stroke="{INK}" stroke-width="2"/><circle cx="16" cy="27" r="3" fill="{ACCENT}"/>',
    "duration": f'<circle cx="16" cy="16" r="12" fill="#ffffff" stroke="{INK}" stroke-width="2.5"/>'
                f'<path d="M16 8v8l6 4" fill="none" stroke="{INK}" stroke-width="2.5"/>',
    "stretch": arrow("M2 16l7-7v4h14V9l7 7-7 7v-4H9v4z"),
    "zoom_in": magnifier("+"),
    "zoom_out": magnifier("-"),
    "move": arrow("M16 2l5 6h-3v6h6v-3l6 5-6 5v-3h-6v6h3l-5 6-5-6h3v-6H8v3l-6-5 6-5v3h6V8h-3z"),
    "measure": f'<rect x="2" y="11" width="28" height="10" fill="#f3e2a8" stroke="{INK}" stroke-width="1.5"/>'
               f'<path d="M7 11v4M12 11v6M17 11v4M22 11v6M27 11v4" stroke="{INK}" stroke-width="1.5"/>',
    "meter": f'<path d="M3 24a13 13 0 0 1 26 0z" fill="#ffffff" stroke="{INK}" stroke-width="2"/>'
             f'<path d="M16 24l7-10" stroke="{RED}" stroke-width="2.5"/><circle cx="16" cy="24" r="2.5" fill="{INK}"/>',
    "graph": AXES + f'<path d="M5 20l5-8 5 5 6-11 7 9" fill="none" stroke="{GREEN}" stroke-width="2.5"/>',
    "clear": f'<path d="M4 20l12-12 12 12-6 6H10z" fill="#f4a6b8" stroke="{INK}" stroke-width="1.5"/>'
             f'<path d="M10 14l12 12" stroke="{INK}" stroke-width="1.5"/>',
    "scroll_right": arrow("M5 12h12V5l11 11-11 11v-7H5z"),
    "scroll_up": arrow("M12 27V15H5l11-11 11 11h-7v12z"),
    "scroll_down": arrow("M12 5v12H5l11 11 11-11h-7V5z"),
    "noverascope": f'<rect x="1" y="1" width="30" height="30" rx="5" fill="{INK}"/>'
                   f'<path d="M4 20l5-9 5 6 5-12 4 10 5-4" fill="none" stroke="{ACCENT}" stroke-width="2.5"/>'
                   '<path d="M4 26h24" stroke="#ffffff" stroke-width="1.5"/>',
}
for level in range(1, 6):
    ICONS[f"brightness_{level}"] = sun(level)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in sorted(ICONS.items()):
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(svg(body))
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
    qrc += [f"    <file>icons/{name}.svg</file>" for name in sorted(ICONS)]
    qrc += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(OUT, "..", "icons.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(qrc))


if __name__ == "__main__":
    main()
