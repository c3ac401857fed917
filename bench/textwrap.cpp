// Word wrap of a paragraph, as clipText does it: the wrapping itself with a
// measure that sums glyph widths, and with a measure that converts the whole
// text on every call, as the registry's getStringWidth does; then whole
// texts up to 1 MB (prose, and one word without a break) wrapped with the
// registry's current font, as clipText wraps them.
#include "../tests/support/RecordingContext.h"
#include "FixtureFiles.h"

#include "game/Resources.h"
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

// The test fixtures' font (A 10, B 8, é 7 pixels wide), made by the fixture
// maker in a fresh folder, current in a registry on a context that draws
// nothing.
class FontRegistry {
public:
  FontRegistry()
      : files_("game/fixtures/resources.json", "font.dat glyphs.png"), resources_(&context_) {
    resources_.setPath(files_.folder().c_str());
    resources_.createBitmapFont("font.dat", false);
    resources_.useFont("font");
  }
  game::Resources& resources() { return resources_; }

private:
  FixtureFiles files_;
  gametest::RecordingContext context_;
  game::Resources resources_;
};

// bytes of words of the font's letters between spaces, hyphens and line
// feeds; or, with no breaks, one word.
std::string longText(int bytes, bool breaks) {
  static const char* pool[] = {"ABBA", "BAB", "A", "\xC3\xA9" "AB", "BB-AAB", "ABABAB", "BA"};
  std::string text;
  for (int i = 0; int(text.size()) < bytes; ++i) {
    if (breaks && i > 0)
      text += (i % 23 == 0) ? "\n" : " ";
    text += breaks ? pool[i % 7] : "AB\xC3\xA9";
  }
  text.resize(size_t(bytes));
  if (static_cast<unsigned char>(text.back()) == 0xC3) // not half a character
    text.back() = 'A';
  return text;
}

void wrapWithFont(benchmark::State& state, bool breaks) {
  FontRegistry registry;
  const lang::String text(longText(int(state.range(0)), breaks).c_str());
  lang::Array<lang::String> lines;
  for (auto _ : state) {
    int widest = TextWrapper::wrap(registry.resources(), text, 500.f, &lines);
    benchmark::DoNotOptimize(widest);
  }
  state.counters["lines"] = double(lines.size());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void prose(benchmark::State& state) { wrapWithFont(state, true); }
void oneWord(benchmark::State& state) { wrapWithFont(state, false); }

} // namespace

BENCHMARK(summed)->Arg(20)->Arg(200);
BENCHMARK(convertedEachCall)->Arg(20)->Arg(200);
BENCHMARK(prose)->RangeMultiplier(16)->Range(4 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(oneWord)->RangeMultiplier(16)->Range(4 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
