#!/usr/bin/env python3
"""Puts the browser version's site together from the build.

The page (web/shell.html with the sizes of what it loads), its script, the app's program and
data, the web app manifest with its icons, the play scripts, and last the service worker
(web/sw.js with every file's digest, so that its offline copy is of one build). A file is
written only when its contents change (by a temporary file renamed into place), so that
browsers keep what they have of an unchanged file; the text files get a gzipped copy beside
them for the server.
"""
import argparse
import gzip
import hashlib
import json
import mimetypes
import os
import pathlib

APP_FILES = ["pinyin-pets.js", "pinyin-pets.wasm", "pinyin-pets.data"]
# Icon and picture files of the site, by where they come from in the native asset folder.
PICTURES = {
    "icons/favicon-32.png": "icon/32.png",
    "icons/icon-192.png": "icon/192.png",
    "icons/icon-512.png": "icon/512.png",
    "icons/maskable-192.png": "web/maskable-192.png",
    "icons/maskable-512.png": "web/maskable-512.png",
    "icons/apple-touch-icon.png": "web/touch-180.png",
    "icons/pup.png": "web/pup.png",
}
GZIPPED = {".html", ".js", ".wasm", ".data", ".webmanifest", ".json"}
TYPES = {".wasm": "application/wasm", ".data": "application/octet-stream",
         ".play": "text/plain; charset=utf-8", ".js": "text/javascript",
         ".webmanifest": "application/manifest+json", ".html": "text/html; charset=utf-8",
         ".png": "image/png"}

MANIFEST = {
    "id": "./",
    "name": "Pinyin Pets",
    "short_name": "Pinyin Pets",
    "description": "学拼音，养宠物：给小朋友的拼音游戏。",
    "lang": "zh",
    "start_url": "./",
    "scope": "./",
    "display": "fullscreen",
    "display_override": ["fullscreen", "standalone"],
    "orientation": "landscape",
    "background_color": "#ffe9a8",
    "theme_color": "#2f86d9",
    "categories": ["education", "games", "kids"],
    "icons": [
        {"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
        {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        {"src": "icons/maskable-192.png", "sizes": "192x192", "type": "image/png",
         "purpose": "maskable"},
        {"src": "icons/maskable-512.png", "sizes": "512x512", "type": "image/png",
         "purpose": "maskable"},
    ],
}


def put(site: pathlib.Path, rel: str, data: bytes, written: set) -> None:
    """Writes site/rel when its contents differ, and its gzipped copy when it has one."""
    dst = site / rel
    written.add(rel)
    dst.parent.mkdir(parents=True, exist_ok=True)
    if not (dst.exists() and dst.read_bytes() == data):
        tmp = dst.with_name(dst.name + ".tmp")
        tmp.write_bytes(data)
        os.replace(tmp, dst)
    if dst.suffix in GZIPPED:
        gz = dst.with_name(dst.name + ".gz")
        written.add(rel + ".gz")
        if not gz.exists() or gz.stat().st_mtime < dst.stat().st_mtime:
            tmp = gz.with_name(gz.name + ".tmp")
            tmp.write_bytes(gzip.compress(data, compresslevel=9, mtime=0))
            os.replace(tmp, gz)


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True, type=pathlib.Path, help="folder of the app's build")
    ap.add_argument("--assets", required=True, type=pathlib.Path, help="native asset folder")
    ap.add_argument("--web", required=True, type=pathlib.Path, help="the web/ folder")
    ap.add_argument("--scripts", nargs="*", default=[], type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    a = ap.parse_args()
    site = a.out
    site.mkdir(parents=True, exist_ok=True)
    written = set()
    contents = {}

    def add(rel: str, data: bytes) -> None:
        put(site, rel, data, written)
        contents[rel] = data

    for name in APP_FILES:
        add(name, (a.app / name).read_bytes())
    for rel, src in PICTURES.items():
        add(rel, (a.assets / src).read_bytes())
    add("manifest.webmanifest",
        (json.dumps(MANIFEST, ensure_ascii=False, indent=2) + "\n").encode("utf-8"))
    add("page.js", (a.web / "page.js").read_bytes())
    for script in sorted(a.scripts):
        add("scripts/" + script.name, script.read_bytes())
    sizes = {name: len(contents[name]) for name in ("pinyin-pets.wasm", "pinyin-pets.data")}
    build_line = "<script>window.ppBuild = %s;</script>" % json.dumps({"files": sizes})
    page = (a.web / "shell.html").read_text(encoding="utf-8").replace("{{{ BUILD }}}", build_line)
    add("index.html", page.encode("utf-8"))

    # The worker last: its list names this build's files as they now are.
    files = []
    for rel in sorted(contents):
        files.append({"url": rel, "sha256": hashlib.sha256(contents[rel]).hexdigest(),
                      "type": TYPES.get(pathlib.Path(rel).suffix)
                      or mimetypes.guess_type(rel)[0] or "application/octet-stream"})
    build_id = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    worker = (a.web / "sw.js").read_text(encoding="utf-8").replace(
        "{{{ BUILD }}}", json.dumps({"id": build_id, "files": files}, indent=1))
    put(site, "sw.js", worker.encode("utf-8"), written)

    # What an earlier build left and this one no longer has.
    for old in sorted(site.rglob("*"), reverse=True):
        rel = old.relative_to(site).as_posix()
        if old.is_file() and rel not in written:
            old.unlink()
        elif old.is_dir() and not any(old.iterdir()):
            old.rmdir()
    print(f"site ready: {site} (build {build_id})")


if __name__ == "__main__":
    main()
