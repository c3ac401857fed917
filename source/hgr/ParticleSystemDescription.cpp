/*
 * Turns the text of a particle description into typed fields and rejects values outside the
 * allowed limits. read loads the whole stream, hands the text to a property parser and fills the
 * fields key by key through small helpers that share one scratch buffer. validate is a separate
 * step that read does not call: it checks the finished fields for ranges, forbidden combinations
 * and unusable directions, and changes nothing. Both report trouble by throwing an IOException, so
 * a read that throws part way leaves the earlier fields already overwritten.
 */
#include "hgr/ParticleSystemDescription.h"

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/PropertyParser.h"
#include "lang/Double.h"
#include "lang/Format.h"
#include "lang/TempBuffer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace hgr {

namespace {

[[noreturn]] void fail(const char* pattern, const lang::FormatArg& a0, const lang::FormatArg& a1) {
  io::throwIOException(io::IOException(lang::Format(pattern, a0, a1)));
}

// The value of key, or the empty text when the key is missing.
const char* valueOf(const io::PropertyParser& parser, const char* key, lang::Array<char>& buffer) {
  // The result points into buffer, so the buffer must outlive it and must not be reused while the
  // text is still being read.
  if (!parser.find(key, buffer)) {
    buffer.resize(1);
    buffer[0] = 0;
  }
  return buffer.data();
}

// Expects a type word followed by as many numbers as that type takes. With "RANGE 2 5" the word
// gives RANGE, getParameterCount gives 2, and the loop stores values[0] = 2 and values[1] = 5.
// Text after the last needed number is not looked at.
ValueDomain readDomain(const io::PropertyParser& parser, const char* key,
                       lang::Array<char>& buffer) {
  const char* text = valueOf(parser, key, buffer);
  char word[256];
  lang::nextToken(text, word, &text);
  if (!word[0])
    fail("Failed to value domain type string from variable {0} in file {1}", key, parser.name());
  ValueDomain domain;
  // Upper-casing first lets the file spell the type in either case, since parseType compares
  // exactly.
  int type = ValueDomain::parseType(lang::String(word).toUpperCase().c_str());
  if (type == ValueDomain::TYPE_COUNT)
    fail("Invalid value domain type string in variable {0} in file {1}", key, parser.name());
  domain.type = type;
  for (int i = 0; i < ValueDomain::getParameterCount(type); ++i) {
    int error = 0;
    // Each parse moves text past the number it consumed; a value with too few numbers runs out of
    // text here and is reported by key.
    domain.values[i] = lang::Double::parse(text, &text, &error);
    if (error != 0)
      fail("Failed to parse value domain {0} in file {1}", key, parser.name());
  }
  return domain;
}

// Reads three numbers in x, y, z order and ignores what follows them. key and parser serve only
// the error message.
math::float3 readVector(const char* text, const char* key, const io::PropertyParser& parser) {
  float v[3];
  for (float& c : v) {
    int error = 0;
    c = lang::Double::parse(text, &text, &error);
    if (error != 0)
      fail("Failed to parse 3-vector {0} in file {1}", key, parser.name());
  }
  return math::float3(v[0], v[1], v[2]);
}

// The number of the word that equals the whole value of key.
int readWord(const io::PropertyParser& parser, const char* key, const char* const* words, int count,
             const char* failPattern, lang::Array<char>& buffer) {
  // The match is exact and case-sensitive, unlike the type word in readDomain. A missing key gives
  // empty text, which equals none of the words, so it fails too.
  const char* text = valueOf(parser, key, buffer);
  for (int i = 0; i < count; ++i)
    if (std::strcmp(text, words[i]) == 0)
      return i;
  fail(failPattern, key, parser.name());
}

// Positions in these three lists are the numbers stored in the fields, so their order has to agree
// with the enumerations that validate compares against: "LIFE" is stored as 1, and so is "OLDEST".
const char* const kAnimationWords[] = {"LOOP", "LIFE", "RANDOM"};
const char* const kViewWords[] = {"CAMERAUP", "WORLDUP"};
const char* const kKillWords[] = {"NONE", "OLDEST", "RANDOM"};

// A count in decimal digits, however large.
lang::String decimal(long long n) {
  // Room for the 20 characters of the longest value, -9223372036854775808, plus its terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", n);
  return text;
}

// Relies on the kill constants being consecutive, with KILL_NONE lowest and KILL_RANDOM highest.
bool isKill(int k) { return k >= ParticleSystem::KILL_NONE && k <= ParticleSystem::KILL_RANDOM; }

} // namespace

// textureAnimation starts at 3 and textureView at 2, each one past the last index readWord can
// return for it, so an unread description does not look like a chosen mode. The counts start at 0,
// which validate rejects.
ParticleSystem::Description::Description()
    : systemMaxEmissions(0), emissionMaxParticles(0), gravity(0.f), textureFrameRate(0.f),
      textureFrames(0), textureAnimation(3), textureView(2), emissionLimitKill(KILL_NONE),
      systemLimitKill(KILL_NONE), particleUpdateAlways(false), particleAlignedToUserNormal(false),
      frameSize(0.f) {}

ParticleSystem::Description::~Description() {}

// Fills the fields in a fixed sequence, and the first bad value stops it. Call validate
// afterwards, since numbers are stored here without a range check.
void ParticleSystem::Description::read(io::InputStream& stream, const lang::String& name) {
  const lang::String streamName = stream.toString();
  int n = stream.available();
  if (n < 0 || n > MAX_TEXT_BYTES)
    io::throwIOException(
        io::IOException(lang::Format("Failed to read particle system {0}", streamName)));
  // Larger than the scratch arena: the buffer comes from the heap.
  lang::TempBuffer buffer(n + 1);
  char* text = static_cast<char*>(buffer.data());
  // A short read counts as failure, because a truncated text could still parse and yield a wrong
  // description.
  if (stream.read(text, n) != n)
    io::throwIOException(
        io::IOException(lang::Format("Failed to read particle system {0}", streamName)));
  // The string below is built from a bare pointer and needs this terminator; the extra byte of the
  // buffer was allocated for it.
  text[n] = 0;

  lang::Ptr<io::PropertyParser> parser = new io::PropertyParser;
  parser->parse(lang::String(text), streamName);
  io::PropertyParser& p = *parser;
  lang::Array<char> value;

  systemMaxEmissions = p.getInteger("systemmaxemissions");
  // value is scratch space that each helper call taking it overwrites, so text in it has to be
  // used before the next call.
  systemRate = readDomain(p, "systemrate", value);
  systemStopTime = readDomain(p, "systemstoptime", value);
  systemLifeTime = readDomain(p, "systemlifetime", value);
  emissionMaxParticles = p.getInteger("emissionmaxparticles");
  emissionRate = readDomain(p, "emissionrate", value);
  emissionStopTime = readDomain(p, "emissionstoptime", value);
  emissionLifeTime = readDomain(p, "emissionlifetime", value);
  emissionPosition = readDomain(p, "emissionposition", value);
  // Optional key: without it the field keeps its value, which is false after construction.
  if (p.find("particlealignedtousernormal", value))
    particleAlignedToUserNormal = p.getBoolean("particlealignedtousernormal");
  // Also optional, but here the missing case is set outright to the +y axis, a unit vector that
  // passes the direction check in validate.
  if (p.find("particleusernormal", value))
    particleUserNormal = readVector(value.data(), "particleusernormal", p);
  else
    particleUserNormal = math::float3(0.f, 1.f, 0.f);
  particleLifeTime = readDomain(p, "particlelifetime", value);
  particleStartVelocity = readDomain(p, "particlestartvelocity", value);
  particleStartPosition = readDomain(p, "particlestartposition", value);
  particleStartSize = readDomain(p, "particlestartsize", value);
  particleEndSize = readDomain(p, "particleendsize", value);
  particleStartAlpha = readDomain(p, "particlestartalpha", value);
  particleEndAlpha = readDomain(p, "particleendalpha", value);
  particleStartColor = readDomain(p, "particlestartcolor", value);
  particleEndColor = readDomain(p, "particleendcolor", value);
  particleSpriteElasticity = readDomain(p, "particlespriteelasticity", value);
  particleSpriteRotation = readDomain(p, "particlespriterotation", value);
  particleSpriteStartRotationSpeed = readDomain(p, "particlespritestartrotationspeed", value);
  particleSpriteEndRotationSpeed = readDomain(p, "particlespriteendrotationspeed", value);
  gravity = p.getNumber("gravity");
  // Unlike the user normal, wind is required: the empty text of a missing key has no numbers to
  // parse, so readVector throws.
  wind = readVector(valueOf(p, "wind", value), "wind", p);
  textureFrameRate = p.getNumber("textureframerate");
  textureFrames = p.getInteger("textureframes");
  textureAnimation = readWord(p, "textureanimation", kAnimationWords, 3,
                              "Failed to read AnimationType {0} from {1}", value);
  textureView =
      readWord(p, "textureview", kViewWords, 2, "Failed to read ViewType {0} from {1}", value);
  emissionLimitKill = readWord(p, "emissionlimitkill", kKillWords, 3,
                               "Failed to read KillType {0} from {1}", value);
  systemLimitKill =
      readWord(p, "systemlimitkill", kKillWords, 3, "Failed to read KillType {0} from {1}", value);
  particleUpdateAlways = p.getBoolean("particleupdatealways");
  textureName = valueOf(p, "texturename", value);
  shaderName = valueOf(p, "shadername", value);
}

void ParticleSystem::Description::validate(const lang::String& name) const {
  if (systemMaxEmissions < 1 || systemMaxEmissions > MAX_COUNT)
    io::throwIOException(io::IOException(
        lang::Format("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})",
                     name, systemMaxEmissions, int(MAX_COUNT))));
  if (!isKill(systemLimitKill))
    io::throwIOException(
        io::IOException(lang::Format("Invalid value  in \"{0}\": systemLimitKill invalid", name)));
  if (emissionMaxParticles < 1 || emissionMaxParticles > MAX_COUNT)
    io::throwIOException(io::IOException(
        lang::Format("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", name,
                     emissionMaxParticles, int(MAX_COUNT))));
  // Both counts are small here, their product is not: it sizes all storage.
  const long long particles = static_cast<long long>(systemMaxEmissions) * emissionMaxParticles;
  // The product was formed in 64 bits because one factor was widened before multiplying; widening
  // an int result afterwards would come too late to prevent overflow.
  if (particles > MAX_PARTICLES)
    io::throwIOException(io::IOException(lang::Format(
        "Invalid value in \"{0}\": SystemMaxEmissions*MaxParticles={1} (out-of-range, max is {2})",
        name, decimal(particles), decimal(MAX_PARTICLES))));
  if (!isKill(emissionLimitKill))
    io::throwIOException(io::IOException(
        lang::Format("Invalid value  in \"{0}\": emissionLimitKill invalid", name)));
  const bool rotation =
      !(particleSpriteRotation.isZero() && particleSpriteStartRotationSpeed.isZero());
  if (!particleSpriteElasticity.isZero() && rotation)
    io::throwIOException(io::IOException(lang::Format(
        "Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive",
        name)));
  if (!particleSpriteElasticity.isZero() && particleAlignedToUserNormal)
    io::throwIOException(io::IOException(
        lang::Format("Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity "
                     "are mutually exclusive",
                     name)));
  // Written as a negated range so that NaN, for which both comparisons are false, is rejected as
  // well.
  if (!(textureFrameRate >= 0.f && textureFrameRate <= 100.f))
    io::throwIOException(io::IOException(
        lang::Format("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", name,
                     textureFrameRate)));
  // The test for < 1 is needed because 0 passes isPerfectSquare. 16 is accepted as 4 * 4, while 12
  // is not a square and throws.
  if (textureFrames < 1 || !isPerfectSquare(textureFrames))
    io::throwIOException(io::IOException(
        lang::Format("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", name,
                     textureFrames)));
  if (textureFrames > MAX_TEXTURE_FRAMES)
    io::throwIOException(io::IOException(
        lang::Format("Invalid value in \"{0}\": TextureFrames={1} (out-of-range, max is {2})", name,
                     decimal(textureFrames), int(MAX_TEXTURE_FRAMES))));
  if (textureAnimation < ANIMATION_LOOP || textureAnimation > ANIMATION_RANDOM)
    io::throwIOException(
        io::IOException(lang::Format("Invalid value  in \"{0}\": textureAnimation invalid", name)));
  if (textureView < VIEW_CAMERAUP || textureView > VIEW_WORLDUP)
    io::throwIOException(
        io::IOException(lang::Format("Invalid value  in \"{0}\": particleView invalid", name)));

  // Directions go to an orthonormal basis, which needs one that normalises.
  if (!isUsableDirection(particleUserNormal))
    io::throwIOException(io::IOException(lang::Format(
        "Invalid value in \"{0}\": {1} needs a non-zero direction", name, "particleusernormal")));
  // Pairs each domain with its key in the file so the message can name the setting to correct. A
  // domain field added to the description needs a row here, or its direction goes unchecked.
  const struct {
    const ValueDomain* domain;
    const char* key;
  } directed[] = {{&systemRate, "systemrate"},
                  {&systemStopTime, "systemstoptime"},
                  {&systemLifeTime, "systemlifetime"},
                  {&emissionRate, "emissionrate"},
                  {&emissionStopTime, "emissionstoptime"},
                  {&emissionLifeTime, "emissionlifetime"},
                  {&emissionPosition, "emissionposition"},
                  {&particleLifeTime, "particlelifetime"},
                  {&particleStartVelocity, "particlestartvelocity"},
                  {&particleStartPosition, "particlestartposition"},
                  {&particleStartSize, "particlestartsize"},
                  {&particleEndSize, "particleendsize"},
                  {&particleStartAlpha, "particlestartalpha"},
                  {&particleEndAlpha, "particleendalpha"},
                  {&particleStartColor, "particlestartcolor"},
                  {&particleEndColor, "particleendcolor"},
                  {&particleSpriteElasticity, "particlespriteelasticity"},
                  {&particleSpriteRotation, "particlespriterotation"},
                  {&particleSpriteStartRotationSpeed, "particlespritestartrotationspeed"},
                  {&particleSpriteEndRotationSpeed, "particlespriteendrotationspeed"}};
  // Only DISK and CYLINDER domains can fail this; hasDegenerateDirection returns false for the
  // other types.
  for (const auto& d : directed)
    if (d.domain->hasDegenerateDirection())
      io::throwIOException(io::IOException(
          lang::Format("Invalid value in \"{0}\": {1} needs a non-zero direction", name, d.key)));
}

} // namespace hgr
