#!/usr/bin/python3
"""Cuts a large font into slices of a few hundred characters each, for the browser site.

    font_slices.py FONT OUT_FOLDER CHARACTERS_PER_SLICE [--first RANGES]

Writes OUT_FOLDER/<name>-<k>.ttf, each a font of the first face of FONT with only its own
characters (in the order of their code points), and prints the written files, one a line. A
name in Chinese then fetches the slices of its few characters, not the whole face.

With --first (hexadecimal ranges, "20-7e,a0-17f,20ac"), the characters in RANGES that FONT has
go to OUT_FOLDER/<name>.ttf, the part that comes with the program, and only the rest is cut
into slices (the ones printed). Every kept character is drawn as by the whole font: its
outline, its hints and its kerning with the others are kept.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def parse_ranges(text):
    """The characters of "20-7e,a0-17f,20ac"."""
    characters = set()
    for part in text.split(","):
        first, _, last = part.strip().partition("-")
        characters.update(range(int(first, 16), int(last or first, 16) + 1))
    return characters


def cut(font_file, options, characters, out):
    font = subset.load_font(font_file, options, lazy=True)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    subset.save_font(font, out, options)
    font.close()


def main():
    arguments = sys.argv[1:]
    first_part = None
    if "--first" in arguments:
        at = arguments.index("--first")
        first_part = parse_ranges(arguments[at + 1])
        del arguments[at:at + 2]
    font_file, out_folder, per_slice = arguments[0], arguments[1], int(arguments[2])
    with TTFont(font_file, fontNumber=0, lazy=True) as font:
        characters = sorted(font.getBestCmap())
    stem = os.path.splitext(os.path.basename(font_file))[0]
    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False  # the same slices from the same font
    options.drop_tables += ["FFTM"]  # a font tool's timestamps, of no use here
    options.legacy_kern = True  # the old kerning table, which a renderer without shaping reads
    os.makedirs(out_folder, exist_ok=True)
    if first_part is not None:
        cut(font_file, options, [c for c in characters if c in first_part],
            os.path.join(out_folder, stem + ".ttf"))
        characters = [c for c in characters if c not in first_part]
    for k, first in enumerate(range(0, len(characters), per_slice)):
        out = os.path.join(out_folder, "%s-%02d.ttf" % (stem, k + 1))
        cut(font_file, options, characters[first:first + per_slice], out)
        print(out)


if __name__ == "__main__":
    main()
