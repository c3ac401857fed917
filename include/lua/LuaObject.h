#ifndef LUA_LUAOBJECT_H
#define LUA_LUAOBJECT_H

#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lang/Array.h"
#include "lang/String.h"
#include "lua.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace lua {

// The class of a raw member, int (T::*)(LuaState*).
template <class M>
struct RawMember;
template <class T>
struct RawMember<int (T::*)(LuaState*)> {
  typedef T Owner;
};

// An engine object that scripts call: it owns a table holding [0] (the
// object's light userdata), "_G" (the global table), "this" (the table
// itself) and one native closure per registered member. The table is the
// environment of the scripts the object runs. Registered members take
// lang::String, float and bool parameters (no conversion between types; a
// missing argument fails its check) and return void, bool, float or
// lang::String. A registration may name the parameters ("name, x, y"): a
// failed check of an argument then names the function and the parameter
// (argumentOf). Every registered closure is guarded: the destructor cuts it
// off from the object, and a script that kept it gets the destroyed message
// as a script error instead of reaching freed memory.
class LuaObject : public LuaTable {
public:
  typedef lua::MethodBinding MethodBinding;

  // With a state, a new table as above; without one, an empty handle.
  // destroyedMessage (null for a generic one) is what a registered function
  // raises once the object is gone.
  explicit LuaObject(LuaState* state, const char* destroyedMessage = nullptr);
  // Cuts every closure registered here off from the object.
  ~LuaObject() override;

  LuaObject(const LuaObject&) = delete;
  LuaObject& operator=(const LuaObject&) = delete;

  // t[name] = a closure of adapter with the binding, the destroyed message,
  // the owning state, the name and the parameters' names (comma-separated,
  // "" for none given) as its upvalues (an ordinary assignment; a later
  // registration under a name replaces the earlier). The closure is
  // recorded for the destructor.
  void registerMethod(const char* name, const MethodBinding& binding, lua_CFunction adapter,
                      const char* parameters = "");

  // parameters, when given, names every parameter of method: a list of
  // another length throws lang::Exception "{name}: {n} parameter names for
  // {m} parameters".
  template <class T, class R, class... A>
  void registerMethod(const char* name, T* object, R (T::*method)(A...),
                      const char* parameters = "") {
    bind<T, decltype(method), R, A...>(name, object, method, parameters);
  }
  template <class T, class R, class... A>
  void registerMethod(const char* name, T* object, R (T::*method)(A...) const,
                      const char* parameters = "") {
    bind<T, decltype(method), R, A...>(name, object, method, parameters);
  }

  // Cuts the closures registered under name off from the object, as the
  // destructor does, with message as what they raise from now on.
  void cutOff(const char* name, const lang::String& message);

  // The names registered here, in the order of registration (a name
  // registered twice appears twice).
  const lang::Array<lang::String>& registeredNames() const { return names_; }
  // The parameters' names given with each of them, in the same order.
  const lang::Array<lang::String>& registeredParameters() const { return parameters_; }

  // A member M of type int (T::*)(LuaState*) that reads its own arguments
  // through the state and pushes its own results; it returns the number of
  // results. M is part of the closure's function, which calls it directly.
  // parameters names the arguments it reads, in their order, optional ones
  // included.
  template <auto M>
  void registerRawMethod(const char* name, typename RawMember<decltype(M)>::Owner* object,
                         const char* parameters = "") {
    static const decltype(M) method = M;
    MethodBinding b{object, &method, static_cast<int>(sizeof method)};
    registerMethod(name, b, &rawMethodThunk<M>, parameters);
  }

  // ", argument {parameter} of {name}" when the function running on L is
  // one registered on an object of state, for its argument at index (a
  // position the parameters do not name: ", argument {index} of {name}");
  // "" otherwise. The type check's message carries it.
  static lang::String argumentOf(lua_State* L, const LuaState* state, int index);

  // The number of names in a comma-separated list of parameters.
  static int parameterCount(const char* parameters);

  template <class T, class M, class R, class... A>
  static int methodThunk(lua_State* L) {
    return LuaState::callNative(L, &callMethod<T, M, R, A...>, owner(L));
  }

  template <auto M>
  static int rawMethodThunk(lua_State* L) {
    return LuaState::callNative(L, [](LuaState& state, lua_State* L) -> int {
      const void* bytes;
      auto* object = static_cast<typename RawMember<decltype(M)>::Owner*>(liveObject(L, &bytes));
      return (object->*M)(&state);
    }, owner(L));
  }

private:
  template <class A>
  struct Argument;
  template <class R>
  struct Result;

  template <class T, class M, class R, class... A>
  void bind(const char* name, T* object, M method, const char* parameters) {
    static_assert(sizeof...(A) <= 12, "at most 12 parameters");
    checkParameters(name, parameters, static_cast<int>(sizeof...(A)));
    MethodBinding b{object, &method, static_cast<int>(sizeof method)};
    registerMethod(name, b, &methodThunk<T, M, R, A...>, parameters);
  }
  static void checkParameters(const char* name, const char* parameters, int count);

  // The object and the member of the running closure; throws the destroyed
  // message once the object is gone.
  template <class T, class M>
  static void binding(lua_State* L, T*& object, M& method) {
    const void* bytes;
    object = static_cast<T*>(liveObject(L, &bytes));
    std::memcpy(&method, bytes, sizeof method);
  }
  // The object of the running closure, with the bytes of its member pointer
  // (the second upvalue) in method.
  static void* liveObject(lua_State* L, const void** method);
  // The state of the running closure, from its fourth upvalue.
  static LuaState* owner(lua_State* L);
  static void cut(lua_State* L, int index, const lang::String* message);

  template <class T, class M, class R, class... A>
  static int callMethod(LuaState& state, lua_State* L) {
    T* object;
    M method;
    binding(L, object, method);
    return invoke<R, typename std::decay<A>::type...>(state, L, object, method,
                                                      std::index_sequence_for<A...>());
  }

  template <class R, class... A, class T, class M, std::size_t... I>
  static int invoke(LuaState& state, lua_State* L, T* object, M method,
                    std::index_sequence<I...>) {
    // Braces read the arguments in order, so the first bad one is reported.
    std::tuple<A...> args{Argument<A>::read(state, static_cast<int>(I) + 1)...};
    (void)state;
    return Result<R>::call(L, [&]() -> R { return (object->*method)(std::get<I>(args)...); });
  }

  lang::String destroyedMessage_;
  int closures_; // registry reference of the list of registered closures
  lang::Array<lang::String> names_;
  lang::Array<lang::String> parameters_;
};

template <>
struct LuaObject::Argument<float> {
  static float read(LuaState& state, int index) { return state.toNumber(index); }
};
template <>
struct LuaObject::Argument<bool> {
  static bool read(LuaState& state, int index) { return state.toBoolean(index); }
};
template <>
struct LuaObject::Argument<lang::String> {
  static lang::String read(LuaState& state, int index) {
    lang::String s;
    state.toString(index, s);
    return s;
  }
};

template <>
struct LuaObject::Result<void> {
  template <class F>
  static int call(lua_State*, F&& f) {
    f();
    return 0;
  }
};
template <>
struct LuaObject::Result<bool> {
  template <class F>
  static int call(lua_State* L, F&& f) {
    lua_pushboolean(L, f() ? 1 : 0);
    return 1;
  }
};
template <>
struct LuaObject::Result<float> {
  template <class F>
  static int call(lua_State* L, F&& f) {
    lua_pushnumber(L, f());
    return 1;
  }
};
template <>
struct LuaObject::Result<lang::String> {
  template <class F>
  static int call(lua_State* L, F&& f) {
    pushString(L, f());
    return 1;
  }
};

} // namespace lua

#endif
