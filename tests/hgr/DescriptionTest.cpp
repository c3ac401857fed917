// Particle-system descriptions: every key's reading and every check, as
// mutations of one valid description file.
#include "SceneFiles.h"
#include "hgr/ParticleSystemDescription.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Ptr.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace hgr;
typedef ParticleSystem::Description Description;

namespace {

// Turns a description text into the first error message it causes. Each test has its own temporary
// folder, and each load rewrites the same fx.txt in it.
class DescriptionTest : public testing::Test {
protected:
  // Writes text to a file, reads and validates it into d; the message of the
  // first problem, "" when there is none. {F} in messages is the file's name.
  std::string load(const std::string& text, Description& d) {
    folder_.write("fx.txt", text);
    const std::string path = folder_ / "fx.txt";
    // Reading and validating share one call, so validate is reached only when read succeeds: a
    // text with both a malformed value and an out-of-range one reports the malformed value. Both
    // get the path because their messages quote it.
    return support::thrown<io::IOException>([&] {
      lang::Ptr<io::FileInputStream> in = new io::FileInputStream(path.c_str());
      d.read(*in, path.c_str());
      d.validate(path.c_str());
    });
  }
  // Uses a new description for each call, so values from an earlier load cannot hide a missing
  // key.
  std::string load(const std::string& text) {
    lang::Ptr<Description> d = new Description;
    return load(text, *d);
  }
  std::string named(std::string message) const {
    const std::string path = folder_ / "fx.txt";
    // Expected messages carry a marker because the folder's path is known only at run time. The
    // search restarts from the beginning after each replacement, so it ends only if the path
    // itself contains no {F}.
    for (size_t at; (at = message.find("{F}")) != std::string::npos;)
      message.replace(at, 3, path);
    return message;
  }

  support::TempFolder folder_;
};

// Announces more bytes than it gives.
class ShortStream : public io::InputStream {
public:
  // Reports at most 3 bytes per call and leaves the buffer untouched. It never signals an end or
  // an error, so the short count is the only sign that something is wrong.
  int read(void* buffer, int size) override { return size > 3 ? 3 : size; }
  int skip(int) override { return 0; }
  bool setPosition(int, int) override { return false; }
  int available() override { return 100; }
  lang::String toString() const override { return "short.txt"; }
};

} // namespace

TEST_F(DescriptionTest, TheBaseDescriptionReadsAsWritten) {
  lang::Ptr<Description> d = new Description;
  // Stops the test on failure, since the field checks below mean nothing after a load that broke
  // off.
  ASSERT_EQ("", load(scenetest::baseText(), *d));
  EXPECT_EQ(4, d->systemMaxEmissions);
  EXPECT_EQ(16, d->emissionMaxParticles);
  EXPECT_EQ(ValueDomain::RANGE, d->emissionRate.type);
  EXPECT_EQ(20.f, d->emissionRate.values[0]);
  EXPECT_EQ(40.f, d->emissionRate.values[1]);
  // A range uses two numbers; the slot after them is expected to be 0.
  EXPECT_EQ(0.f, d->emissionRate.values[2]);
  EXPECT_EQ(ValueDomain::BOX, d->emissionPosition.type);
  // A box fills the value slots in the order written, so indices 0 and 4 are its first and fifth
  // numbers.
  EXPECT_EQ(-1.f, d->emissionPosition.values[0]);
  EXPECT_EQ(1.f, d->emissionPosition.values[4]);
  EXPECT_EQ(9.5f, d->gravity);
  EXPECT_EQ(0.5f, d->wind.x);
  EXPECT_EQ(10.f, d->textureFrameRate);
  EXPECT_EQ(4, d->textureFrames);
  EXPECT_EQ(ParticleSystem::ANIMATION_LOOP, d->textureAnimation);
  EXPECT_EQ(ParticleSystem::VIEW_CAMERAUP, d->textureView);
  EXPECT_EQ(ParticleSystem::KILL_OLDEST, d->emissionLimitKill);
  EXPECT_EQ(ParticleSystem::KILL_NONE, d->systemLimitKill);
  EXPECT_FALSE(d->particleUpdateAlways);
  EXPECT_FALSE(d->particleAlignedToUserNormal);
  EXPECT_EQ(math::float3(0, 1, 0), d->particleUserNormal);
  EXPECT_STREQ("smoke.tga", d->textureName.c_str());
  EXPECT_STREQ("sprite-alpha", d->shaderName.c_str());
}

TEST_F(DescriptionTest, DefaultsAndSpellings) {
  lang::Ptr<Description> fresh = new Description;
  // Values before any read. Comparing with plain numbers pins the numbering of the enumerators
  // along with the defaults.
  EXPECT_EQ(3, fresh->textureAnimation);
  EXPECT_EQ(2, fresh->textureView);
  EXPECT_EQ(ValueDomain::NONE, fresh->systemRate.type);

  lang::Ptr<Description> d = new Description;
  std::vector<std::string> lines = scenetest::baseLines();
  std::vector<std::string> kept;
  // rfind with position 0 gives 0 when the line starts with the word and npos otherwise. A line
  // therefore stays only if it starts with none of the three.
  for (const std::string& l : lines)
    if (l.rfind("Wind", 0) && l.rfind("ShaderName", 0) && l.rfind("SystemRate", 0))
      kept.push_back(l);
  // The type word and the keys are read without regard to case, and a range given a single number
  // leaves the second at 0. SystemRate has to be put back because a text without it fails to load,
  // whereas Wind and ShaderName may be left out. An unknown key is ignored.
  kept.push_back("SystemRate = rAnGe 2");
  kept.push_back("particleusernormal = 0 0 1");
  kept.push_back("unknownkey = 7");
  ASSERT_EQ("", load(scenetest::joined(kept), *d));
  EXPECT_EQ(ValueDomain::RANGE, d->systemRate.type);
  EXPECT_EQ(2.f, d->systemRate.values[0]);
  EXPECT_EQ(0.f, d->systemRate.values[1]);
  EXPECT_EQ(math::float3(0, 0, 1), d->particleUserNormal);
  EXPECT_EQ(math::float3(0, 0, 0), d->wind);
  EXPECT_TRUE(d->shaderName.empty());
}

// Each row applies its edits to the base text and gives the message expected, "" where the load
// must succeed. Only the first problem is reported, so a row has to break a single rule or the one
// checked first. Messages from reading spell keys in lower case, while several from validating use
// their own spelling, such as MaxParticles for EmissionMaxParticles.
TEST_F(DescriptionTest, EveryMessageNamesItsKeyAndFile) {
  typedef std::vector<std::pair<std::string, std::string>> Lines;
  // The two limits on counts are checked before their product. The base has 16 particles per
  // emission, so 10922 emissions pass the first check and fail the second with 10922 * 16 =
  // 174752. With 6 particles the product is 65532, just under 65536, and the load succeeds.
  const struct {
    // Some rules involve several keys, hence a list. Elasticity is accepted only once both the
    // rotation and its start speed are constant 0; changing the rotation alone still fails. The
    // line "-- a puff" is a remark in the base text and serves as a place to put a key.
    Lines lines; // key as in the base -> its new line ("" drops it)
    // The frame count must be a square and also within the maximum: 8 fails the first test, while
    // 2147395600 is 46340 squared, the largest square an int holds, and fails only the second. The
    // frame rate accepts 100 itself but not 100.5.
    const char* message;
  } table[] = {
      // Reading.
      {{{"SystemMaxEmissions", ""}},
       "Failed to parse number, no key systemmaxemissions in \"{F}\""},
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 2.5"}},
       "Failed to parse integer systemmaxemissions from \"{F}\" (number is not integer)"},
      {{{"SystemRate", ""}},
       "Failed to value domain type string from variable systemrate in file {F}"},
      {{{"SystemRate", "SystemRate = ranges 2 5"}},
       "Invalid value domain type string in variable systemrate in file {F}"},
      {{{"EmissionPosition", "EmissionPosition = box 0 0 0 1 2ex 0"}},
       "Failed to parse value domain emissionposition in file {F}"},
      {{{"Wind", "Wind = 1 2 3ex"}}, "Failed to parse 3-vector wind in file {F}"},
      {{{"Gravity", ""}}, "Failed to parse number, no key gravity in \"{F}\""},
      {{{"TextureFrames", ""}}, "Failed to parse number, no key textureframes in \"{F}\""},
      {{{"TextureAnimation", "TextureAnimation = loop"}},
       "Failed to read AnimationType textureanimation from {F}"},
      {{{"TextureView", ""}}, "Failed to read ViewType textureview from {F}"},
      {{{"EmissionLimitKill", "EmissionLimitKill = oldest"}},
       "Failed to read KillType emissionlimitkill from {F}"},
      {{{"SystemLimitKill", "SystemLimitKill = ALL"}},
       "Failed to read KillType systemlimitkill from {F}"},
      {{{"ParticleUpdateAlways", ""}},
       "Failed to parse boolean, no key particleupdatealways in \"{F}\""},
      {{{"ParticleUpdateAlways", "ParticleUpdateAlways = maybe"}},
       "Failed to parse boolean particleupdatealways from \"{F}\""},
      // Checks.
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 0"}},
       "Invalid value in \"{F}\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 10923"}},
       "Invalid value in \"{F}\": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
      {{{"EmissionMaxParticles", "EmissionMaxParticles = 0"}},
       "Invalid value in \"{F}\": MaxParticles=0 (out-of-range, max is 10922)"},
      {{{"EmissionMaxParticles", "EmissionMaxParticles = 10923"}},
       "Invalid value in \"{F}\": MaxParticles=10923 (out-of-range, max is 10922)"},
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 10922"}},
       "Invalid value in \"{F}\": SystemMaxEmissions*MaxParticles=174752 (out-of-range, max is "
       "65536)"},
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 10922"},
        {"EmissionMaxParticles", "EmissionMaxParticles = 10922"}},
       "Invalid value in \"{F}\": SystemMaxEmissions*MaxParticles=119290084 (out-of-range, max is "
       "65536)"},
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 10922"},
        {"EmissionMaxParticles", "EmissionMaxParticles = 6"}},
       ""},
      {{{"SystemMaxEmissions", "SystemMaxEmissions = 1"},
        {"EmissionMaxParticles", "EmissionMaxParticles = 10922"}},
       ""},
      {{{"ParticleSpriteElasticity", "ParticleSpriteElasticity = constant 0.5"}},
       "Invalid combination in \"{F}\": Sprite rotation and elasticity are mutually exclusive"},
      {{{"ParticleSpriteElasticity", "ParticleSpriteElasticity = constant 0.5"},
        {"ParticleSpriteRotation", "ParticleSpriteRotation = constant 0"}},
       "Invalid combination in \"{F}\": Sprite rotation and elasticity are mutually exclusive"},
      {{{"ParticleSpriteElasticity", "ParticleSpriteElasticity = constant 0.5"},
        {"ParticleSpriteRotation", "ParticleSpriteRotation = constant 0"},
        {"ParticleSpriteStartRotationSpeed", "ParticleSpriteStartRotationSpeed = constant 0"}},
       ""},
      {{{"ParticleSpriteElasticity", "ParticleSpriteElasticity = constant 0.5"},
        {"ParticleSpriteRotation", "ParticleSpriteRotation = constant 0"},
        {"ParticleSpriteStartRotationSpeed", "ParticleSpriteStartRotationSpeed = constant 0"},
        {"-- a puff", "ParticleAlignedToUserNormal = yes"}},
       "Invalid combination in \"{F}\": particleAlignedToUserNormal and elasticity are mutually "
       "exclusive"},
      {{{"TextureFrameRate", "TextureFrameRate = 100"}}, ""},
      {{{"TextureFrameRate", "TextureFrameRate = 100.5"}},
       "Invalid value in \"{F}\": textureFrameRate=100.5 (out-of-range 0-100)"},
      {{{"TextureFrameRate", "TextureFrameRate = -1"}},
       "Invalid value in \"{F}\": textureFrameRate=-1 (out-of-range 0-100)"},
      {{{"TextureFrames", "TextureFrames = 16"}}, ""},
      {{{"TextureFrames", "TextureFrames = 8"}},
       "Invalid value in \"{F}\": TextureFrames=8 (not square of integer)"},
      {{{"TextureFrames", "TextureFrames = 0"}},
       "Invalid value in \"{F}\": TextureFrames=0 (not square of integer)"},
      {{{"TextureFrames", "TextureFrames = -4"}},
       "Invalid value in \"{F}\": TextureFrames=-4 (not square of integer)"},
      {{{"TextureFrames", "TextureFrames = 2147395600"}},
       "Invalid value in \"{F}\": TextureFrames=2147395600 (out-of-range, max is 65536)"},
      // Directions for orthonormal bases.
      {{{"-- a puff", "ParticleUserNormal = 0 0 0"}},
       "Invalid value in \"{F}\": particleusernormal needs a non-zero direction"},
      {{{"EmissionPosition", "EmissionPosition = disk 0 0 0 0 0 0 1 2"}},
       "Invalid value in \"{F}\": emissionposition needs a non-zero direction"},
      {{{"ParticleStartVelocity", "ParticleStartVelocity = cylinder 1 1 1 1 1 1 1 2"}},
       "Invalid value in \"{F}\": particlestartvelocity needs a non-zero direction"},
      {{{"EmissionPosition", "EmissionPosition = disk 0 0 0 0 0 1 1 2"}}, ""},
      // Too short or too long to normalise in float.
      {{{"EmissionPosition", "EmissionPosition = disk 0 0 0 0 0 1e-25 1 2"}},
       "Invalid value in \"{F}\": emissionposition needs a non-zero direction"},
      {{{"-- a puff", "ParticleUserNormal = 0 0 1e-25"}},
       "Invalid value in \"{F}\": particleusernormal needs a non-zero direction"},
      {{{"-- a puff", "ParticleUserNormal = 0 1e20 0"}},
       "Invalid value in \"{F}\": particleusernormal needs a non-zero direction"},
      {{{"-- a puff", "ParticleUserNormal = 0 1e-6 0"}}, ""},
  };
  // The direction rows turn on the squared length in float: 1e-25 squared underflows to 0 and 1e20
  // squared overflows, so both are refused, while 1e-6 squared is still about 1e-12 and passes.
  // For the cylinder the second triple is non-zero but equals the first, which leaves no axis
  // between them.
  for (const auto& row : table) {
    // Names the failing row by the new text of its first edit; for a dropped key that text is
    // empty.
    SCOPED_TRACE(row.lines.front().second);
    EXPECT_EQ(named(row.message), load(scenetest::edited(row.lines)));
  }
}

TEST_F(DescriptionTest, MalformedLinesAndStreams) {
  // The line has no equals sign. Only the start of the message is compared, because more text
  // follows the line break. The 24 is where Gravity stands in the base text, so adding lines above
  // it there changes this expectation.
  std::string bad = load(scenetest::withLine("Gravity", "Gravity 9.5"));
  EXPECT_EQ(0u,
            bad.find(named("Missing \"gravity=<value>\" on line 24 of property set \"{F}\":\n")))
      << bad;

  lang::Ptr<Description> d = new Description;
  // The stream announces 100 bytes and delivers 3 at the first request. Reading has to fail on
  // that short count; a reader that kept asking would eventually collect 100 bytes that were never
  // filled in.
  ShortStream shortStream;
  EXPECT_EQ("Failed to read particle system short.txt",
            support::thrown<io::IOException>([&] { d->read(shortStream, "short.txt"); }));
}

TEST_F(DescriptionTest, LargeTextsComeFromTheHeapAndHugeOnesAreRefused) {
  // Larger than the 64 KB scratch arena.
  std::string text = scenetest::withLine("TextureFrames", "TextureFrames = 9");
  const std::string filler = "-- " + std::string(96, 'x') + "\n";
  // Each filler line is 100 bytes and goes in front, which pushes the real keys to the end, far
  // beyond the first 64 KB. A text cut short would lose them and fail on a missing key.
  // TextureFrames is 9 here and 4 in the base, so the last check shows that the edited line was
  // read.
  while (text.size() < 200000)
    text = filler + text;
  lang::Ptr<Description> d = new Description;
  ASSERT_EQ("", load(text, *d));
  EXPECT_EQ(9, d->textureFrames);

  // One byte over the limit. The text is blank, so getting the general read failure instead of a
  // complaint about a missing key shows that the size is refused before any parsing.
  std::string huge(Description::MAX_TEXT_BYTES + 1, ' ');
  EXPECT_EQ(named("Failed to read particle system {F}"), load(huge));
}
