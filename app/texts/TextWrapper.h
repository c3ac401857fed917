#ifndef APP_TEXTS_TEXTWRAPPER_H
#define APP_TEXTS_TEXTWRAPPER_H

#include "lang/Array.h"
#include "lang/String.h"

#include <functional>

namespace game {
class Resources;
}

// Word wrap of a text into lines narrower than a width. Texts are UTF-16
// code units; a character is one unit. Lines break after line feeds, spaces,
// hyphens and zero-width spaces: a line feed ends the line and belongs to no
// line, the spaces (and zero-width spaces) at a break are dropped, a hyphen
// stays at the end of its line. A word wider than the line is cut into the
// longest pieces narrower than it. Every line takes at least one character
// (a surrogate pair whole), so a width of 0, a negative one or NaN and a
// character wider than the line still end; a pair is never split.
class TextWrapper {
public:
  // Units [start, end) of the text.
  struct Line {
    int start;
    int end;
  };
  // Pixels that count units from start take.
  using Measure = std::function<int(int start, int count)>;

  // Lines of units[0 .. n) in order; returns the widest line's width.
  static int wrap(const unsigned short* units, int n, float maxWidth, const Measure& width,
                  lang::Array<Line>* lines);

  // A UTF-8 text wrapped with the registry's current font (its
  // getStringWidth; lang::Exception "No font is set while trying to get
  // string width" without a font) into UTF-8 lines; returns the widest width.
  static int wrap(game::Resources& resources, const lang::String& text, float maxWidth,
                  lang::Array<lang::String>* lines);
};

#endif
