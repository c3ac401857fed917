// Writing a table as Lua source.
//
// A file (indent 0, no commas) is one "name = value" line per field. Inside a
// table constructor (commas) a table whose traversal gives exactly the keys
// 1, 2, ..., n is written as one line of values ("1,2,3"); any other table as
// one "key = value," line per entry, followed by an empty line. Keys that are
// names stay bare; other strings, numbers and booleans go in brackets; keys of
// other types cannot be written back and are left out, like the "_G" field at
// every level. Values: true/false; numbers by the shortest of "%.6g" to "%.9g"
// that reads back as the same float, infinities and NaN as 1/0, -1/0 and 0/0,
// negative zero as 0 (the interpreter keeps one constant for 0 and -0 in a
// chunk, so a -0 in the file could load other zeros of it as -0);
// strings quoted with \" \\ \n \r \t and \ddd for the other control bytes
// (appendQuoted);
// tables nested; anything else as nil.
//
// A Lua function holds at most 2^18 constants (keys, numbers and strings):
// a table too large for that would not load ("constant table overflow").
// Such a table is written in parts, each a function that fills it and is
// called in place, every part below CONSTANT_BUDGET. In a file:
//   (function()
//   name = value
//   ...
//   end)();
// and as a value:
//   (function() local t = {};
//   (function()
//       t.name = value
//       t[2] = value
//   end)();
//   return t end)()
// Smaller tables are written as above, unchanged.
//
// A function also has at most 249 registers (the compiler's 250 less one),
// and a constructor holds some while it is read: its own, and the items of a
// list since the last batch of 50 was stored (up to 49), or in a table of
// "key = value" lines the key (a constant past the 255th is loaded into one).
// A nested table is read while its parents hold theirs, so lists nested in
// lists could need more ("function or expression too complex"). check
// counts, for each table, the registers it needs as a list and as lines;
// a list whose items would reach the limit where it stands is written as
// lines "[1] = value," ... instead (at most 2 registers a level, so that
// every table within MAX_DEPTH fits). Everything else keeps its layout.
//
// The other limits of one function stay far off: one upvalue (t) and one
// local per part; the parser's nesting limit (200 C levels, about 197
// constructors in stock lua5.1) against at most MAX_DEPTH constructors and
// a few levels per part (a part needs 2^16 entries, so MAX_TEXT allows
// fewer than 9 parts inside one another, none below depth 60).
//
// A whole file is held and loaded once, as a per-user file is, before any of
// it is written (loadBack): what the limits above cannot see, keys that
// share the tables' hash chains, is refused then.
#include "lua/LuaTable.h"

#include "io/OutputStream.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaQuoted.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "DataLoad.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace lua {

namespace {

// Deeper nesting does not load in the stock interpreter ("chunk has too many
// syntax levels" beyond about 197 levels); this leaves room for the calls
// that load it.
const int MAX_DEPTH = 100;

// The most text a write produces, counted before anything is written: a
// table reached more than once is written each time, so a few lines of
// script sharing tables (t = {t, t} again and again) would otherwise give
// text of exponential size. A per-user file larger than that is refused
// unread, so no write may pass it.
const size_t MAX_TEXT = LuaTable::MAX_SOURCE_BYTES;

[[noreturn]] void refuseText() {
  throw LuaException(
      lang::Format("Cannot write more than {0} MB of Lua source", static_cast<int>(MAX_TEXT >> 20)));
}

// text to out, in writes of at most INT_MAX bytes.
void writeWhole(io::OutputStream& out, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t n = std::min(text.size() - at, static_cast<size_t>(INT_MAX));
    out.write(text.data() + at, static_cast<int>(n));
    at += n;
  }
}

// Where the writer's text goes: text held in memory, refused once it passes
// MAX_TEXT, or a stream, which gets it in pieces of PIECE bytes or more (the
// last one but for flush).
class Output {
public:
  explicit Output(io::OutputStream& out) : out_(&out), text_(&own_) { own_.reserve(PIECE); }
  explicit Output(std::string& held) : out_(nullptr), text_(&held) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void text(const char* s, size_t n) {
    room(n);
    text_->append(s, n);
    written();
  }
  void text(const char* s) { text(s, std::strlen(s)); }
  void indent(int count) {
    room(static_cast<size_t>(count));
    text_->append(static_cast<size_t>(count), ' ');
    written();
  }
  // s[0, n) as a string constant (appendQuoted), escaped PIECE bytes at a
  // time: neither held text nor the stream's buffer grows by more than
  // 4 PIECE past its bound for a long string.
  void quoted(const char* s, size_t n) {
    text("\"", 1);
    for (size_t at = 0; at < n; at += PIECE) {
      const size_t part = std::min(n - at, PIECE);
      room(part);
      appendEscaped(*text_, s + at, part);
      // An escape takes up to 4 bytes.
      room(0);
      written();
    }
    text("\"", 1);
  }
  // Hands the stream what it has not had yet.
  void flush() {
    if (!out_ || own_.empty())
      return;
    writeWhole(*out_, own_);
    own_.clear();
  }

private:
  static constexpr size_t PIECE = LuaTable::WRITE_PIECE;

  // Refuses held text that n more bytes would take past MAX_TEXT.
  void room(size_t n) const {
    if (!out_ && text_->size() + n > MAX_TEXT)
      refuseText();
  }
  void written() {
    if (out_ && own_.size() >= PIECE)
      flush();
  }

  io::OutputStream* out_;
  std::string own_;
  std::string* text_;
};

// The constants one function may take in the written source, counted from
// above (one per key and per number or string value), well below the
// interpreter's 2^18 - 1. The count leaves out a few: true, false and nil
// (made only while a function has fewer than 256) and the 1, -1 and 0 of
// 1/0, -1/0 and 0/0.
const size_t CONSTANT_BUDGET = 1 << 17;

// The registers a function may use: the compiler refuses to take register
// MAXSTACK - 1 (249) or beyond.
const int REGISTERS = 249;
// The list items a constructor holds in registers before it stores them
// (LFIELDS_PER_FLUSH).
const int LIST_BATCH = 50;
// The registers held before the value of a "t.name = value" line of a part:
// t and the key.
const int PART_LINE_REGISTERS = 2;
// Written as lines, a table takes at most its own register and the key's
// above its deepest value, which takes at most 2 (1/0 with both constants
// in registers): the deepest nesting fits even inside a part.
static_assert(PART_LINE_REGISTERS + 2 * (MAX_DEPTH + 1) + 2 <= REGISTERS,
              "tables nested MAX_DEPTH deep must fit in a function's registers");

bool isReserved(const char* s, size_t n) {
  static const char* const kWords[] = {"and",   "break", "do",       "else", "elseif", "end",
                                       "false", "for",   "function", "if",   "in",     "local",
                                       "nil",   "not",   "or",       "repeat", "return", "then",
                                       "true",  "until", "while"};
  for (const char* w : kWords)
    if (std::strlen(w) == n && std::memcmp(w, s, n) == 0)
      return true;
  return false;
}

bool isName(const char* s, size_t n) {
  if (n == 0 || (s[0] >= '0' && s[0] <= '9'))
    return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return !isReserved(s, n);
}

// The "_G" field, which every level leaves out.
bool isGlobalsKey(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING)
    return false;
  size_t n;
  const char* s = lua_tolstring(L, index, &n);
  return n == 2 && s[0] == '_' && s[1] == 'G';
}

bool isWritableKey(int type) {
  return type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TBOOLEAN;
}

// The number's text into text[32].
void formatNumber(float x, char* text) {
  if (std::isnan(x)) {
    std::strcpy(text, "0/0");
    return;
  }
  if (std::isinf(x)) {
    std::strcpy(text, x > 0 ? "1/0" : "-1/0");
    return;
  }
  if (x == 0)
    x = 0; // -0 == 0: the same table key and the same value for Lua.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, 32, "%.*g", digits, static_cast<double>(x));
    // The interpreter reads a numeral with strtod and narrows it to a float.
    if (static_cast<float>(std::strtod(text, nullptr)) == x)
      return;
  }
}

// A key as the exception messages show it.
lang::String keyText(lua_State* L, int index) {
  int type = lua_type(L, index);
  if (type == LUA_TSTRING)
    return lang::String(lua_tostring(L, index));
  if (type == LUA_TNUMBER) {
    char text[32];
    formatNumber(lua_tonumber(L, index), text);
    return lang::String(text);
  }
  if (type == LUA_TBOOLEAN)
    return lang::String(lua_toboolean(L, index) ? "true" : "false");
  return lang::String(LuaState::getTypeName(type));
}

// The registers that a value not in a table takes where it is read: 2 for
// 1/0, -1/0 and 0/0 (both constants loaded into registers in a function of
// more than 255 constants), 1 for the others.
int leafRegisters(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TNUMBER && !std::isfinite(lua_tonumber(L, index)) ? 2 : 1;
}

class Writer {
public:
  Writer(lua_State* L, Output& out) : L_(L), out_(out), text_(0), anyInParts_(false) {}

  // What check found out about a table, for the function it is written in.
  struct Cost {
    size_t constants; // 1 for a table written in parts
    int registers;    // the most registers it takes, from the one that holds it
  };

  // Refuses, before anything is written, what cannot be written back: a
  // table inside itself, too deep a nesting, in a file a key that is not a
  // name, and more than MAX_TEXT bytes of text (an estimate from above but
  // for escapes: the indent, the strings and 16 bytes for the rest of an entry).
  //
  // Counts each table's constants for CONSTANT_BUDGET and the registers it
  // needs written as a list and as lines; returns its cost to its parent.
  Cost check(int index, int depth, bool file) {
    const void* self = lua_topointer(L_, index);
    for (const void* p : path_)
      if (p == self)
        throw LuaException(lang::Format("Cannot write a table that contains itself"));
    if (depth > MAX_DEPTH)
      throw LuaException(lang::Format("Cannot write tables nested deeper than {0} levels", MAX_DEPTH));
    if (!lua_checkstack(L_, 4))
      throw LuaException(lang::Format("Cannot write tables nested deeper than {0} levels", MAX_DEPTH));
    path_.push_back(self);
    LuaStackRestore restore(L_);
    Plan plan = {0, 0, 1};
    // The traversal so far gave the keys 1, 2, ..., expected - 1.
    int expected = 1;
    bool sequence = true;
    int listMost = 0, lineMost = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      if (sequence && !(lua_type(L_, -2) == LUA_TNUMBER &&
                        lua_tonumber(L_, -2) == static_cast<float>(expected)))
        sequence = false;
      int pending = (expected - 1) % LIST_BATCH;
      ++expected;
      if (!isGlobalsKey(L_, -2) && isWritableKey(lua_type(L_, -2))) {
        size_t key = 0, value = 0;
        if (lua_type(L_, -2) == LUA_TSTRING)
          lua_tolstring(L_, -2, &key);
        if (lua_type(L_, -1) == LUA_TSTRING)
          lua_tolstring(L_, -1, &value);
        text_ += 16 + 4 * static_cast<size_t>(depth) + key + value;
        if (text_ > MAX_TEXT)
          refuseText();
        if (file) {
          size_t n = 0;
          const char* s = lua_type(L_, -2) == LUA_TSTRING ? lua_tolstring(L_, -2, &n) : nullptr;
          if (!s || !isName(s, n))
            throw LuaException(lang::Format("Cannot write the key {0} as a name in a Lua file",
                                            keyText(L_, -2)));
        }
        int registers;
        if (lua_istable(L_, -1)) {
          Cost inner = check(lua_gettop(L_), depth + 1, false);
          plan.constants += keyConstants(-2) + inner.constants;
          registers = inner.registers;
        } else {
          plan.constants += entryConstants();
          registers = leafRegisters(L_, -1);
        }
        listMost = std::max(listMost, pending + registers);
        lineMost = std::max(lineMost, registers);
      }
      lua_pop(L_, 1);
    }
    path_.pop_back();
    // Its own register, then the pending items or the key below the value.
    if (sequence && expected > 1)
      plan.listRegisters = 1 + listMost;
    if (expected > 1)
      plan.lineRegisters = 2 + lineMost;
    plans_[self] = plan;
    if (plan.constants > CONSTANT_BUDGET) {
      anyInParts_ = true;
      return Cost{1, 1}; // a call: the function's own registers are its own
    }
    int registers = plan.listRegisters > 0 ? std::min(plan.listRegisters, plan.lineRegisters)
                                            : plan.lineRegisters;
    return Cost{plan.constants, registers};
  }

  // Whether the text may pass MAX_TEXT after all, as far as check counted
  // it. Its count leaves out the escapes (four bytes for a control byte),
  // the brackets of keys and the lines of the parts, but those take less
  // than 8 times it; and the indent given (none for a file).
  bool mayPassLimit(int indent) const { return indent != 0 || text_ > MAX_TEXT / 8; }
  // The bytes of text that check counted.
  size_t counted() const { return text_; }

  // The entries of the table at index: the lines of a file without comma,
  // the inside of a constructor with it, the table itself in register reg
  // (with as many registers of the function in use below it).
  void table(int index, int indent, bool comma, int reg) {
    if (!comma && writtenInParts(index)) {
      parts(index, indent, false);
      return;
    }
    LuaStackRestore restore(L_);
    lua_checkstack(L_, 4);
    if (comma && asList(index, reg)) {
      int item = 0;
      lua_pushnil(L_);
      while (lua_next(L_, index)) {
        if (item == 0)
          out_.indent(indent);
        else
          out_.text(",");
        value(lua_gettop(L_), indent, reg + 1 + item % LIST_BATCH);
        ++item;
        lua_pop(L_, 1);
      }
      return;
    }
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      if (!isGlobalsKey(L_, -2) && isWritableKey(lua_type(L_, -2))) {
        out_.indent(indent);
        key(lua_gettop(L_) - 1);
        out_.text(" = ");
        // In a constructor above its own register and the key's; in a file
        // a statement of its own.
        value(lua_gettop(L_), indent, comma ? reg + 2 : 0);
        if (comma)
          out_.text(",");
        out_.text("\n");
      }
      lua_pop(L_, 1);
    }
  }

  // The value at index, read into register reg of its function.
  void value(int index, int indent, int reg) {
    switch (lua_type(L_, index)) {
    case LUA_TBOOLEAN:
      out_.text(lua_toboolean(L_, index) ? "true" : "false");
      break;
    case LUA_TNUMBER: {
      char text[32];
      formatNumber(lua_tonumber(L_, index), text);
      out_.text(text);
      break;
    }
    case LUA_TSTRING:
      string(index);
      break;
    case LUA_TTABLE:
      if (writtenInParts(index)) {
        out_.text("(function() local t = {};\n");
        parts(index, indent + 4, true);
        out_.indent(indent);
        out_.text("return t end)()");
        break;
      }
      out_.text("{\n");
      table(index, indent + 4, true, reg);
      out_.text("\n");
      out_.indent(indent);
      out_.text("}");
      break;
    default:
      out_.text("nil");
      break;
    }
  }

  // Whether the table at index is written in parts.
  bool writtenInParts(int index) const {
    return anyInParts_ && lua_istable(L_, index) &&
           plans_.at(lua_topointer(L_, index)).constants > CONSTANT_BUDGET;
  }

private:
  // A table as check counted it: its own constants (its tables' included
  // but those in parts), and the registers it takes from its own up written
  // as a list (0 when it is no sequence) and as lines.
  struct Plan {
    size_t constants;
    int listRegisters;
    int lineRegisters;
  };

  // Whether the table at index, held in register reg, is written as a list:
  // when it is a sequence that fits in the registers there.
  bool asList(int index, int reg) const {
    const Plan& plan = plans_.at(lua_topointer(L_, index));
    return plan.listRegisters > 0 && reg + plan.listRegisters <= REGISTERS;
  }

  // The constants of the key at index: strings and numbers are constants.
  size_t keyConstants(int index) const { return lua_type(L_, index) == LUA_TBOOLEAN ? 0 : 1; }
  // The constants of the entry on the top of the stack (key, value) whose
  // value is no table.
  size_t entryConstants() const {
    int type = lua_type(L_, -1);
    return keyConstants(-2) + (type == LUA_TNUMBER || type == LUA_TSTRING ? 1 : 0);
  }
  // The constants that the table at index (counted by check) adds to the
  // function it is written in: 1 for one written in parts.
  size_t constants(int index) const {
    size_t n = plans_.at(lua_topointer(L_, index)).constants;
    return n > CONSTANT_BUDGET ? 1 : n;
  }

  // The entries of the table at index as statements in functions called in
  // place, each below CONSTANT_BUDGET: "name = value" lines of a file, or
  // "t.name = value" / "t[key] = value" lines filling the local t.
  void parts(int index, int indent, bool local) {
    LuaStackRestore restore(L_);
    lua_checkstack(L_, 4);
    int outer = local ? indent - 4 : indent;
    size_t used = 0;
    bool open = false;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      if (!isGlobalsKey(L_, -2) && isWritableKey(lua_type(L_, -2))) {
        size_t n = lua_istable(L_, -1) ? keyConstants(-2) + constants(lua_gettop(L_))
                                       : entryConstants();
        if (open && used + n > CONSTANT_BUDGET) {
          out_.indent(outer);
          out_.text("end)();\n");
          open = false;
        }
        if (!open) {
          out_.indent(outer);
          out_.text("(function()\n");
          open = true;
          used = 0;
        }
        used += n;
        out_.indent(indent);
        key(lua_gettop(L_) - 1, local);
        out_.text(" = ");
        value(lua_gettop(L_), indent, local ? PART_LINE_REGISTERS : 0);
        out_.text("\n");
      }
      lua_pop(L_, 1);
    }
    if (open) {
      out_.indent(outer);
      out_.text("end)();\n");
    }
  }

  // The key at index as a constructor writes it (name, or [key] for one
  // that is not a name), or with field as the field of the local t (t.name,
  // t[key]).
  void key(int index, bool field = false) {
    if (field)
      out_.text("t");
    int type = lua_type(L_, index);
    if (type == LUA_TSTRING) {
      size_t n;
      const char* s = lua_tolstring(L_, index, &n);
      if (isName(s, n)) {
        if (field)
          out_.text(".");
        out_.text(s);
        return;
      }
    }
    out_.text("[");
    value(index, 0, 0);
    out_.text("]");
  }

  void string(int index) {
    size_t n;
    const char* s = lua_tolstring(L_, index, &n);
    out_.quoted(s, n);
  }

  lua_State* L_;
  Output& out_;
  std::vector<const void*> path_;
  size_t text_;
  // Each table as check counted it.
  std::unordered_map<const void*, Plan> plans_;
  // Whether any table has more than CONSTANT_BUDGET, and so is written in parts.
  bool anyInParts_;
};

// Loads text as a per-user file is loaded, in an interpreter of its own,
// bounded as L's, that no stop reaches: a save that has begun completes. Refuses what does
// not load. The limits above keep every file within the compiler's, but a
// load is also refused when its keys share the tables' hash chains beyond
// what a file of its size may (LuaState::dataStepBound: numbers of one
// residue, short strings chosen for the hash): a table of such keys that a
// script built would be written, then set aside at the next start.
void loadBack(lua_State* L, const std::string& text) {
  try {
    loadDataAlone(text.data(), static_cast<int>(text.size()), "(the written file)",
                  ScriptHeap::boundOf(L));
  } catch (const LuaException& e) {
    throw LuaException(
        lang::Format("Cannot write a file that does not load back: {0}", messageOf(e)));
  }
}

// Checks the table at index for writer's limits (a file: as a whole file),
// then writes it by write (a function of the writer) to out; refused before
// anything is written, also for text past MAX_TEXT. Text that may pass it is
// held until it is all there, then written in one piece; so is a whole
// file, which is loaded back first.
template <class Write>
void writeChecked(lua_State* L, io::OutputStream& out, int index, int indent, bool file,
                  Write write) {
  if (!file) {
    Output output(out);
    Writer writer(L, output);
    writer.check(index, 0, file);
    if (!writer.mayPassLimit(indent)) {
      write(writer);
      output.flush();
      return;
    }
  }
  std::string held;
  Output output(held);
  Writer holding(L, output);
  holding.check(index, 0, file);
  // Room for the text as check counted it, so that it seldom grows.
  held.reserve(holding.counted());
  write(holding);
  if (file)
    loadBack(L, held);
  writeWhole(out, held);
}

} // namespace

void LuaTable::write(io::OutputStream& out, int indent, bool comma) const {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  push();
  int index = lua_gettop(L);
  writeChecked(L, out, index, indent, !comma, [&](Writer& writer) {
    // The inside of a constructor is one function's: parts need statements.
    if (comma && writer.writtenInParts(index))
      throw LuaException(lang::Format("Cannot write more than {0} constants inside one table constructor",
                                      static_cast<int>(CONSTANT_BUDGET)));
    // As the caller's constructor: its table in the first register.
    writer.table(index, indent, comma, 0);
  });
}

void LuaTable::writeValue(int indent, const LuaTable& table, io::OutputStream& out) {
  lua_State* L = table.lua();
  LuaStackRestore restore(L);
  int index = lua_gettop(L);
  // As the value of an assignment, in the first register.
  if (index < 1 || !lua_istable(L, index)) {
    Output output(out);
    if (index < 1)
      output.text("nil");
    else
      Writer(L, output).value(index, indent, 0);
    output.flush();
    return;
  }
  writeChecked(L, out, index, indent, false,
               [&](Writer& writer) { writer.value(index, indent, 0); });
}

void LuaTable::writeIndent(int count, io::OutputStream& out) {
  for (int i = 0; i < count; ++i)
    out.write(" ", 1);
}

void LuaTable::writeText(io::OutputStream& out, const char* text) {
  for (; *text; ++text)
    out.write(text, 1);
}

} // namespace lua
