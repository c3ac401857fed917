#ifndef TESTS_GR_SUPPORT_GLRECORDER_H
#define TESTS_GR_SUPPORT_GLRECORDER_H

#include "gr/gl1/GL.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace grtest {

// Takes the place of the OpenGL dispatch table while in scope and writes down
// every call as text, "Name(arg, arg)": integers in decimal, floats as %g,
// pointers as "p" (LoadMatrixf lists its 16 floats). With forward, each call
// also reaches the table it replaced and returns its result; without, calls
// return 0 and write nothing, and init succeeds.
class GLRecorder {
public:
  explicit GLRecorder(bool forward) : forward_(forward), real_(gr::gl1::gl), previous_(active_) {
    active_ = this;
    install();
  }
  ~GLRecorder() {
    gr::gl1::gl = real_;
    active_ = previous_;
  }
  GLRecorder(const GLRecorder&) = delete;
  GLRecorder& operator=(const GLRecorder&) = delete;

  const std::vector<std::string>& calls() const { return calls_; }
  // The calls whose name is name.
  std::vector<std::string> named(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& c : calls_)
      if (c.compare(0, name.size() + 1, name + "(") == 0)
        out.push_back(c);
    return out;
  }
  void clear() { calls_.clear(); }
  // The result that init gives without forwarding.
  void setInitResult(int result) { initResult_ = result; }
  void setFramebufferObject(bool available) { gr::gl1::gl.framebufferObject = available; }

private:
  template <auto M, class F> struct Hook;
  template <auto M, class R, class... A> struct Hook<M, R(GLAPIENTRY*)(A...)> {
    static inline const char* name = "";
    static R GLAPIENTRY call(A... a) {
      GLRecorder& r = *active_;
      std::ostringstream text;
      text << name << "(";
      int i = 0;
      ((text << (i++ ? ", " : "") << str(a)), ...);
      if constexpr (std::is_same_v<std::tuple<A...>, std::tuple<const GLfloat*>>) {
        const GLfloat* m = std::get<0>(std::tuple<A...>(a...));
        text.str("");
        text << name << "(";
        for (int k = 0; k < 16; ++k)
          text << (k ? ", " : "") << m[k];
      }
      text << ")";
      r.calls_.push_back(text.str());
      if (r.forward_)
        return (r.real_.*M)(a...);
      return R();
    }
  };
  template <auto M>
  using HookOf = Hook<M, std::remove_reference_t<decltype(std::declval<gr::gl1::GL&>().*M)>>;

  template <class T> static std::string str(T v) {
    std::ostringstream s;
    if constexpr (std::is_pointer_v<T>)
      s << "p";
    else if constexpr (std::is_floating_point_v<T>)
      s << v;
    else if constexpr (std::is_same_v<T, GLboolean>)
      s << int(v);
    else
      s << static_cast<long long>(v);
    return s.str();
  }

  static int initHook() {
    GLRecorder& r = *active_;
    if (!r.forward_)
      return r.initResult_;
    int result = r.real_.init();
    if (result == 0) {
      r.real_ = gr::gl1::gl;
      r.install();
    }
    return result;
  }

  void install() {
    gr::gl1::GL& gl = gr::gl1::gl;
#define TREB_GL_HOOK(result, fn, params, args)                                                   \
  HookOf<&gr::gl1::GL::fn>::name = #fn;                                                          \
  gl.fn = &HookOf<&gr::gl1::GL::fn>::call;
    TREB_GL_FUNCTIONS(TREB_GL_HOOK)
#undef TREB_GL_HOOK
    gl.init = &initHook;
  }

  static inline GLRecorder* active_ = nullptr;
  bool forward_;
  int initResult_ = 0;
  gr::gl1::GL real_;
  GLRecorder* previous_;
  std::vector<std::string> calls_;
};

// A call with integer arguments as GLRecorder writes it: "Name(1, 2)".
inline std::string call(const std::string& name, const std::vector<long long>& args) {
  std::string s = name + "(";
  for (size_t i = 0; i < args.size(); ++i)
    s += (i ? ", " : "") + std::to_string(args[i]);
  return s + ")";
}

} // namespace grtest

#endif
