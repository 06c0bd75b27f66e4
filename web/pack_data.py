#!/usr/bin/env python3
"""Packs the page's data folder from the native assets.

The clips become Ogg Vorbis (sox), each only when its WAV is newer than its Ogg; the other
assets are copied as they are. The fonts the app opens are cut down (pyftsubset) to the
characters the app can show: those of the content, of the program's own texts and ASCII.
Each lands at the path the app opens it from.
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import shutil
import subprocess
import sys

# The fonts the app opens, by the paths it opens them from (the first face of a collection).
FONTS = [
    "/usr/share/fonts/truetype/arphic/ukai.ttc",
    "/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
    "/usr/share/fonts/truetype/andika/Andika-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]

# Pinyin's marked vowels, upper and lower case, whether or not the content uses them today.
TONE_MARKS = "āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüĀÁǍÀĒÉĚÈĪÍǏÌŌÓǑÒŪÚǓÙǕǗǙǛÜńňǹḿ"


def newer(src: pathlib.Path, dst: pathlib.Path) -> bool:
    return not dst.exists() or src.stat().st_mtime > dst.stat().st_mtime


def copy_assets(assets: pathlib.Path, out: pathlib.Path, jobs: int) -> None:
    wanted = set()
    encode = []
    for src in assets.rglob("*"):
        if src.is_dir():
            continue
        rel = src.relative_to(assets)
        if rel.parts[0] == "web":
            continue  # the page's own pictures, served beside it
        if src.suffix == ".wav":
            rel = rel.with_suffix(".ogg")
            if newer(src, out / rel):
                encode.append((src, out / rel))
        elif newer(src, out / rel):
            (out / rel).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(src, out / rel)
        wanted.add(rel)
    for old in list(out.rglob("*")):
        if old.is_file() and old.relative_to(out) not in wanted:
            old.unlink()

    def run(pair):
        src, dst = pair
        dst.parent.mkdir(parents=True, exist_ok=True)
        tmp = dst.with_suffix(".tmp.ogg")
        subprocess.run(["sox", "-q", str(src), "-C", "3", str(tmp)], check=True)
        os.replace(tmp, dst)

    if encode:
        print(f"encoding {len(encode)} clips as Ogg Vorbis")
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            list(pool.map(run, encode))


def shown_characters(source: pathlib.Path) -> str:
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update(TONE_MARKS)
    files = []
    for folder, patterns in (("assets", ("*.json", "*.txt")), ("game", ("*.cpp", "*.h")),
                             ("engine", ("*.cpp", "*.h")), ("config", ("*",))):
        for pattern in patterns:
            files.extend((source / folder).rglob(pattern))
    for f in files:
        if not f.is_file():
            continue
        try:
            text = f.read_text(encoding="utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        chars.update(ch for ch in text if ord(ch) > 0x7F and ch.isprintable())
    return "".join(sorted(chars))


def subset_fonts(source: pathlib.Path, out: pathlib.Path) -> None:
    text = shown_characters(source)
    text_file = out.parent / "shown-characters.txt"
    old = text_file.read_text(encoding="utf-8") if text_file.exists() else None
    text_file.write_text(text, encoding="utf-8")
    for font in FONTS:
        src = pathlib.Path(font)
        dst = out / font.lstrip("/")
        if not src.exists():
            print(f"font missing: {font}", file=sys.stderr)
            sys.exit(1)
        if old == text and dst.exists() and not newer(src, dst):
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["pyftsubset", str(src), "--font-number=0", f"--text-file={text_file}",
                        "--layout-features=*", "--notdef-outline", f"--output-file={dst}"],
                       check=True)
    print(f"fonts cut to {len(text)} characters")


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    ap.add_argument("--source", required=True, type=pathlib.Path)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    a = ap.parse_args()
    copy_assets(a.assets, a.out / "assets", a.jobs)
    subset_fonts(a.source, a.out)


if __name__ == "__main__":
    main()
