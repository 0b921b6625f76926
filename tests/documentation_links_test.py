#!/usr/bin/env python3
"""Follows every relative link of the README, the two guides and the figures' README: the file
it names must be there, and the heading its anchor names must stand in that file, with the
anchor a heading gets on the project's forge (lower case, punctuation dropped, spaces as
hyphens, a repeated heading numbered). A link into a code block or an address of the web is no
relative link.

Usage: documentation_links_test.py SOURCE_DIR"""
import re
import sys
from pathlib import Path

DOCUMENTS = ["README.md", "docs/operators.md", "docs/developers.md", "bench/README.md"]
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6}) +(.*?) *#* *$")


def prose_lines(path):
    """The lines of a Markdown file outside its fenced and indented code blocks."""
    fenced = False
    previous_blank = True
    in_indented_block = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            continue
        blank = not line.strip()
        if line.startswith("    ") and (previous_blank or in_indented_block):
            in_indented_block = True
        elif not blank:
            in_indented_block = False
        previous_blank = blank
        if not in_indented_block:
            yield line


def anchors(path):
    found = set()
    seen = {}
    for line in prose_lines(path):
        match = HEADING.match(line)
        if not match:
            continue
        text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", match.group(2))
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def relative_links(source_dir):
    """Each relative link as its document's name, its target, and what is wrong with it."""
    for name in DOCUMENTS:
        document = source_dir / name
        for line in prose_lines(document):
            # Inline code shows text, not links.
            for target in LINK.findall(re.sub(r"`[^`]*`(?!\])", "", line)):
                if re.match(r"[a-z]+:", target):
                    continue
                path_part, _, anchor = target.partition("#")
                linked = (document.parent / path_part).resolve() if path_part else document
                fault = None
                if not linked.exists():
                    fault = f"no file {path_part}"
                elif anchor and (linked.suffix != ".md" or anchor not in anchors(linked)):
                    fault = f"no heading #{anchor} in {linked.name}"
                yield name, target, fault


def main():
    links = list(relative_links(Path(sys.argv[1])))
    broken = [(name, target, fault) for name, target, fault in links if fault]
    for name, target, fault in broken:
        print(f"{name}: {target}: {fault}")
    print(f"links: {len(links) - len(broken)} passed, {len(broken)} failed")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
