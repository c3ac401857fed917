// Word wrap of a paragraph, as clipText does it: the wrapping itself with a
// measure that sums glyph widths, and with a measure that converts the whole
// text on every call, as the registry's getStringWidth does.
#include "lang/String.h"
#include "lang/UTFConverter.h"
#include "texts/TextWrapper.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string paragraph(int words) {
  static const char* pool[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy",
                               "dog", "well-known", "catapult", "tower"};
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i > 0)
      text += (i % 17 == 0) ? "\n" : " ";
    text += pool[i % 12];
  }
  return text;
}

std::vector<unsigned short> units(const std::string& text) {
  return std::vector<unsigned short>(text.begin(), text.end());
}

int glyphWidth(unsigned short c) { return c == ' ' ? 4 : 9; }

void summed(benchmark::State& state) {
  const std::vector<unsigned short> text = units(paragraph(int(state.range(0))));
  lang::Array<TextWrapper::Line> lines;
  for (auto _ : state) {
    int widest = TextWrapper::wrap(
        text.data(), int(text.size()), 300.f,
        [&](int start, int count) {
          int w = 0;
          for (int i = start; i < start + count; ++i)
            w += glyphWidth(text[size_t(i)]);
          return w;
        },
        &lines);
    benchmark::DoNotOptimize(widest);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

void convertedEachCall(benchmark::State& state) {
  const std::string utf8 = paragraph(int(state.range(0)));
  const std::vector<unsigned short> text = units(utf8);
  const lang::String string(utf8.c_str());
  std::vector<unsigned char> scratch(2 * utf8.size() + 16);
  lang::Array<TextWrapper::Line> lines;
  for (auto _ : state) {
    int widest = TextWrapper::wrap(
        text.data(), int(text.size()), 300.f,
        [&](int start, int count) {
          int n = string.getBytes(scratch.data(), int(scratch.size()),
                                  lang::UTFConverter(lang::UTFConverter::UTF16LE)) / 2;
          int w = 0;
          for (int i = start; i < start + count && i < n; ++i)
            w += glyphWidth(scratch[2 * size_t(i)]);
          return w;
        },
        &lines);
    benchmark::DoNotOptimize(widest);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

} // namespace

BENCHMARK(summed)->Arg(20)->Arg(200);
BENCHMARK(convertedEachCall)->Arg(20)->Arg(200);
