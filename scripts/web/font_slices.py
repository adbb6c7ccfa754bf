#!/usr/bin/python3
"""Cuts a large font into slices of a few hundred characters each, for the browser site.

    font_slices.py FONT OUT_FOLDER CHARACTERS_PER_SLICE

Writes OUT_FOLDER/<name>-<k>.ttf, each a font of the first face of FONT with only its own
characters (in the order of their code points), and prints the written files, one a line. A
name in Chinese then fetches the slices of its few characters, not the whole face.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    font_file, out_folder, per_slice = sys.argv[1], sys.argv[2], int(sys.argv[3])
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
    os.makedirs(out_folder, exist_ok=True)
    for k, first in enumerate(range(0, len(characters), per_slice)):
        out = os.path.join(out_folder, "%s-%02d.ttf" % (stem, k + 1))
        font = subset.load_font(font_file, options, lazy=True)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=characters[first:first + per_slice])
        subsetter.subset(font)
        subset.save_font(font, out, options)
        font.close()
        print(out)


if __name__ == "__main__":
    main()
