#!/usr/bin/python3
"""Renders the Markdown user guide into one self-contained HTML page.

Usage: render-guide.py OUT.html GUIDE.md [CHAPTER.md]...  Each further chapter is appended with
its headings one level down, so its title becomes a section of the guide."""
import sys

import markdown

STYLE = """
body { font-family: "Liberation Sans", Arial, sans-serif; max-width: 52em; margin: 2em auto;
       padding: 0 1em; line-height: 1.5; color: #1d2b3a; }
h1, h2, h3 { color: #0e1721; } h2 { border-bottom: 1px solid #ccd; padding-bottom: .2em; }
code, pre { font-family: "Liberation Mono", monospace; background: #f1f3f6; }
pre { padding: .6em; overflow-x: auto; } code { padding: 0 .2em; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccd; padding: .3em .6em; }
.toc { background: #f7f8fa; padding: .5em 1em; }
"""


def demoted(text: str) -> str:
    """Moves every heading one level down, outside fenced code."""
    lines, fenced = [], False
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        lines.append("#" + line if not fenced and line.startswith("#") else line)
    return "\n".join(lines)


def main() -> int:
    target, guide, chapters = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(guide, encoding="utf-8") as handle:
        text = handle.read()
    for chapter in chapters:
        with open(chapter, encoding="utf-8") as handle:
            text += "\n\n" + demoted(handle.read())
    body = markdown.markdown(text, extensions=["tables", "toc", "fenced_code"])
    with open(target, "w", encoding="utf-8") as handle:
        handle.write("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                     "<title>Quorvant user guide</title><style>" + STYLE + "</style></head>"
                     "<body>\n" + body + "\n</body></html>\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
