/*
 * Stands in for the graphics context so that scene drawing can be checked as text and numbers
 * instead of pixels. The context, its shaders, its dynamic primitive and its images append to one
 * event list, which therefore keeps the order of calls across all of them. Image quads are also
 * stored with their numbers for exact checks. Shaders, primitives and images hold plain pointers
 * into the context, so it must outlive their use.
 */
#ifndef APP_TEST_SCENECONTEXT_H
#define APP_TEST_SCENECONTEXT_H

#include "support/RecordingContext.h"
#include "gr/DIPrimitive.h"
#include "gr/Shader.h"

#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// What the scene's drawing did, in order, as short texts: "draw <image>",
// "fillRect ...", "drawLine ...", "drawImage <image> ...", "shader <name>
// <call>", "render", "identityProjection".
using Events = std::vector<std::string>;

// One image quad with the render state it was drawn under.
struct SceneDraw {
  std::string image;
  float x, y, width, height;
  // Copied when the quad is drawn, so later changes to the render state do not reach it; x and y
  // above stay as passed, without this transform applied.
  float translationX, translationY, scaleX, scaleY;
};

// A shader that logs its calls.
class RecordingShader : public gr::Shader {
public:
  RecordingShader(Events* events, const std::string& name) : events_(events), name_(name.c_str()) {}

  // The copy logs to the same list but starts with no textures and one pass, and it does not
  // become the context's lastShader.
  gr::Shader* clone() override { return new RecordingShader(events_, name_.c_str()); }
  void setOption(int) override {}
  bool hasOption(int) const override { return true; }
  void setTexture(const char* name, gr::BaseTexture* texture) override {
    // Slot 1 is for "BASEMAP1" alone; any other name lands in slot 0, where the last one set wins.
    textures[std::string(name) == "BASEMAP1" ? 1 : 0] = texture;
    log(std::string("setTexture ") + name + (texture ? "" : " null"));
  }
  // Only logged: a texture set this way does not show in textures or boundAtBegin.
  void setTexture(ParamType param, gr::BaseTexture*) override { log("setTexture #" + num(param)); }
  void setMatrix(const char* name, const math::float4x4&) override {
    log(std::string("setMatrix ") + name);
  }
  // The suffix lets a test tell a reset matrix from a real transform without storing the values.
  void setMatrix(ParamType param, const math::float4x4& m) override {
    log(std::string("setMatrix ") + paramName(param) + (isIdentity(m) ? " identity" : ""));
  }
  // Leaves no event, as do the other setters with empty bodies, so a test cannot see from the list
  // whether it was called.
  void setMatrixArray(ParamType, const math::float4x4*, int) override {}
  void setVector(const char* name, const math::float4&) override {
    log(std::string("setVector ") + name);
  }
  void setVector(ParamType, const math::float4&) override {}
  void setFloat(const char* name, float v) override {
    log(std::string("setFloat ") + name + " " + num(v));
  }
  void setFloat(ParamType, float) override {}
  // The getters give fixed empty values, not what was set before.
  gr::BaseTexture* getTexture(const char*) override { return nullptr; }
  math::float4x4 getMatrix(const char*) override { return math::float4x4(); }
  math::float4 getVector(const char*) override { return math::float4(); }
  float getFloat(const char*) override { return 0.f; }
  int begin() override {
    // A snapshot, so a test can still see what was bound when drawing began after the drawing code
    // has set the textures to null.
    boundAtBegin[0] = textures[0];
    boundAtBegin[1] = textures[1];
    log("begin");
    return passes;
  }
  void beginPass(int pass) override { log("beginPass " + num(pass)); }
  void endPass() override { log("endPass"); }
  void end() override { log("end"); }
  lang::String toString() const override { return name_; }
  void setSortMode(int) override {}
  int getPass() const override { return 0; }
  int getSortMode() const override { return 0; }
  bool isValid() const override { return true; }
  const lang::String& name() const override { return name_; }
  int getFlags() const override { return 0; }

  // Returned by begin(); a test can raise it to see the drawing code loop over beginPass and
  // endPass.
  int passes = 1;
  gr::BaseTexture* textures[2] = {nullptr, nullptr};
  gr::BaseTexture* boundAtBegin[2] = {nullptr, nullptr};

private:
  // Default stream formatting, so 1.0f is logged as "1" and 0.5f as "0.5".
  template <class T> static std::string num(T v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
  // Compares exactly, so a matrix that is off by rounding does not count as identity.
  static bool isIdentity(const math::float4x4& m) {
    math::float4x4 one;
    one.setIdentity();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (m(r, c) != one(r, c))
          return false;
    return true;
  }
  void log(const std::string& what) { events_->push_back("shader " + what); }

  Events* events_;
  lang::String name_;
};

// A primitive in memory that logs its drawing.
class RecordingPrimitive : public gr::DIPrimitive {
public:
  RecordingPrimitive(Events* events, int type, const gr::VertexFormat& format, int vertices)
      : events_(events), type_(type) {
    // Allocated at once, because getDynamicPrimitive compares the format and vertex count to
    // decide on reuse.
    allocate(format, vertices, 0);
  }
  void setShader(gr::Shader* shader) override {
    shader_ = shader;
    events_->push_back("setShader");
  }
  void render() override { events_->push_back("render"); }
  gr::Shader* getShader() const override { return shader_; }
  int getPrimitiveType() const override { return type_; }

private:
  Events* events_;
  int type_;
  // Not owned: the shader has to stay alive for as long as getShader's result is used.
  gr::Shader* shader_ = nullptr;
};

class SceneContext;

// An image that logs its quads with the render state of the moment.
class SceneImage : public gametest::RecordingImage {
public:
  SceneImage(SceneContext* context, const std::string& name, int width, int height);
  void draw(gr::Context* context, float x, float y, float width, float height,
            const float* uv) override;
  const std::string& name() const { return name_; }

private:
  SceneContext* scene_;
  std::string name_;
};

// The recording context with what the scene's drawing needs: a platform
// number, recording shaders, one recording dynamic primitive, logged
// rectangles and image quads with their render state.
class SceneContext : public gametest::RecordingContext {
public:
  Events events;
  std::vector<SceneDraw> quads;
  std::vector<std::string> shadersMade;
  int platform = PLATFORM_OPENGL1;
  lang::String shaderPath = "shaders/";
  lang::Ptr<RecordingPrimitive> primitive;
  lang::Ptr<RecordingShader> lastShader;

  // The size comes from the PNG on disk, so the file must exist, and one whose size cannot be read
  // throws as a failed open.
  gr::Image* createImage(const lang::String& fileName) override {
    std::string name = fileName.c_str();
    int width = 0, height = 0;
    if (!pngSize(name, &width, &height))
      io::throwIOException(io::IOException(lang::Format("Failed to open {0}", fileName)));
    // Events carry the bare file name: "a/b/x.png" gives "x.png". Without a slash, rfind gives
    // npos, and adding 1 wraps to 0, which keeps the whole name.
    std::string base = name.substr(name.rfind('/') + 1);
    return new SceneImage(this, base, width, height);
  }
  gr::Shader* createShader(const lang::String& name, int) override {
    shadersMade.push_back(name.c_str());
    // Holds only the newest shader; the names of all those made stay in shadersMade.
    lastShader = new RecordingShader(&events, name.c_str());
    return lastShader;
  }
  gr::Primitive* getDynamicPrimitive(int type, const gr::VertexFormat& format, int vertices,
                                     int) override {
    // One primitive is kept and reused while the format matches and it is large enough: made for
    // 100 vertices it also serves a request for 60, but one for 200 replaces it.
    if (!primitive || primitive->getVertexFormat() != format ||
        primitive->getVertexCount() < vertices)
      primitive = new RecordingPrimitive(&events, type, format, vertices);
    return primitive;
  }
  void fillRect(uint32_t colour, int x, int y, int width, int height) override {
    std::ostringstream s;
    // The colour is hex without prefix or padding, so 0xFF00FF00 reads "ff00ff00" and 0xFF reads
    // "ff"; std::dec then returns the coordinates to decimal.
    s << "fillRect " << std::hex << colour << std::dec << " " << x << " " << y << " " << width
      << " " << height;
    events.push_back(s.str());
  }
  void drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width) override {
    std::ostringstream s;
    s << "drawLine " << std::hex << colour << std::dec << " " << x0 << " " << y0 << " " << x1
      << " " << y1 << " " << width;
    events.push_back(s.str());
  }
  void drawImage(gr::Image* image, const math::float4& mapping, int x, int y, int width,
                 int height) override {
    std::ostringstream s;
    // The cast is unchecked, so the image must be a SceneImage, such as createImage makes. The
    // four mapping values come before the rectangle.
    s << "drawImage " << static_cast<SceneImage*>(image)->name() << " " << mapping.x << " "
      << mapping.y << " " << mapping.z << " " << mapping.w << " " << x << " " << y << " "
      << width << " " << height;
    events.push_back(s.str());
  }
  void setIdentityProjection() override { events.push_back("identityProjection"); }
  int getPlatform() const override { return platform; }
  const lang::String& getShaderPath() const override { return shaderPath; }
};

// Defined down here because it reads a member of SceneContext, which must be a complete type by
// then.
inline SceneImage::SceneImage(SceneContext* context, const std::string& name, int width,
                              int height)
    : gametest::RecordingImage(&context->draws, name, width, height, true), scene_(context),
      name_(name) {}

// Takes the render state from the context passed in but records into the one that made the image.
// The base class's draw is not called and uv is not recorded.
inline void SceneImage::draw(gr::Context* context, float x, float y, float width, float height,
                             const float* uv) {
  const gr::RenderState& rs = context->getRenderState();
  scene_->quads.push_back(SceneDraw{name_, x, y, width, height, rs.translationX, rs.translationY,
                                    rs.scaleX, rs.scaleY});
  scene_->events.push_back("draw " + name_);
}

} // namespace apptest

#endif
