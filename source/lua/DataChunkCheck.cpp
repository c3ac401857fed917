#include "DataChunkCheck.h"

#include "lang/Format.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lua/LuaException.h"

#include <vector>

namespace lua {

namespace {

[[noreturn]] void refuse(const char* name, const Proto* p, int pc, const char* what) {
  int line = pc < p->sizelineinfo ? p->lineinfo[pc] : 0;
  throw LuaException(lang::Format(
      "{0}:{1}: refused: it does more than assign constants ({2})",
      name, line, what));
}

// luaO_fb2int without its overflow: the size a NEWTABLE operand declares.
long long tableSize(int x) {
  int e = (x >> 3) & 31;
  return e == 0 ? x : static_cast<long long>((x & 7) + 8) << (e - 1);
}

// What the opcode does that data does not, for those refused whatever
// their operands; null for the others.
const char* refusedOpcode(OpCode op) {
  switch (op) {
  case OP_JMP:
  case OP_TEST:
  case OP_TESTSET:
    return "a jump";
  case OP_FORPREP:
  case OP_FORLOOP:
  case OP_TFORLOOP:
    return "a loop";
  case OP_EQ:
  case OP_LT:
  case OP_LE:
    return "a comparison";
  case OP_CALL:
  case OP_TAILCALL:
  case OP_SELF:
    return "a call";
  case OP_CONCAT:
    return "a concatenation";
  case OP_LEN:
    return "a length";
  case OP_NOT:
    return "a not";
  case OP_GETTABLE:
    return "a field read";
  case OP_SETUPVAL:
  case OP_CLOSE:
    return "an upvalue";
  case OP_VARARG:
    return "a vararg";
  default:
    return nullptr;
  }
}

// What a register holds, as far as arithmetic cares: a number (a number
// constant, one moved from a number, a result of arithmetic), a string (a
// string constant, or moved from one) or anything else. Arithmetic takes
// numbers only: on a string it converts the whole string (strtod) at each
// instruction, a cost that grows with the string's length.
enum Held : unsigned char { OTHER, NUMBER, STRING };

Held constantHeld(const Proto* p, int k) {
  if (k < 0 || k >= p->sizek)
    return OTHER;
  return ttisnumber(&p->k[k]) ? NUMBER : ttisstring(&p->k[k]) ? STRING : OTHER;
}

void checkFunction(const char* name, const Proto* p) {
  // A constructor's sizes count its items, each loaded into a register
  // (LOADNIL loads up to MAXSTACK at once), rounded up by luaO_int2fb to
  // less than twice that.
  const long long tableLimit = 2LL * MAXSTACK * p->sizecode;
  std::vector<bool> called(static_cast<size_t>(p->sizep), false);
  // What each register holds, for arithmetic. With no jump the code runs
  // in its order, so this holds at each instruction.
  std::vector<Held> held(p->maxstacksize, OTHER);
  auto inRegister = [&](int r) {
    return r >= 0 && r < p->maxstacksize ? held[static_cast<size_t>(r)] : OTHER;
  };
  auto operand = [&](int rk) { return ISK(rk) ? constantHeld(p, INDEXK(rk)) : inRegister(rk); };
  auto needNumber = [&](int pc, Held kind) {
    if (kind != NUMBER)
      refuse(name, p, pc, kind == STRING ? "arithmetic on a string" : "arithmetic on a variable");
  };
  bool open = false; // the instruction before was a call of open result count
  for (int pc = 0; pc < p->sizecode; ++pc) {
    Instruction i = p->code[pc];
    OpCode op = GET_OPCODE(i);
    bool afterOpenCall = open;
    open = false;
    if (const char* what = refusedOpcode(op))
      refuse(name, p, pc, what);
    switch (op) {
    case OP_LOADBOOL:
      if (GETARG_C(i) != 0)
        refuse(name, p, pc, "a jump");
      break;
    case OP_NEWTABLE:
      if (tableSize(GETARG_B(i)) > tableLimit || tableSize(GETARG_C(i)) > tableLimit)
        refuse(name, p, pc, "a table larger than its code");
      break;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_POW:
      needNumber(pc, operand(GETARG_B(i)));
      needNumber(pc, operand(GETARG_C(i)));
      break;
    case OP_UNM:
      needNumber(pc, inRegister(GETARG_B(i)));
      break;
    case OP_SETLIST:
      // B 0: the values up to the top that the call before left.
      if (GETARG_B(i) == 0 && !afterOpenCall)
        refuse(name, p, pc, "a list of open length");
      // C 0: the batch number is the next word, no instruction. A batch
      // takes instructions to load: its number, as the array's size, is
      // bounded by the code too.
      if (GETARG_C(i) == 0) {
        if (pc + 1 >= p->sizecode || p->code[pc + 1] > static_cast<Instruction>(p->sizecode))
          refuse(name, p, pc, "a table larger than its code");
        ++pc;
      }
      break;
    case OP_RETURN:
      if (GETARG_B(i) == 0)
        refuse(name, p, pc, "a return of open length");
      break;
    case OP_CLOSURE: {
      int index = GETARG_Bx(i);
      if (index >= p->sizep || called[static_cast<size_t>(index)])
        refuse(name, p, pc, "a function");
      called[static_cast<size_t>(index)] = true;
      const Proto* f = p->p[index];
      // The upvalues' pseudo-instructions, then the call of the register
      // without arguments.
      int call = pc + 1 + f->nups;
      if (call >= p->sizecode)
        refuse(name, p, pc, "a function not called in place");
      for (int u = pc + 1; u < call; ++u)
        if (GET_OPCODE(p->code[u]) != OP_MOVE && GET_OPCODE(p->code[u]) != OP_GETUPVAL)
          refuse(name, p, pc, "a function");
      Instruction c = p->code[call];
      if (GET_OPCODE(c) != OP_CALL || GETARG_A(c) != GETARG_A(i) || GETARG_B(c) != 1)
        refuse(name, p, pc, "a function not called in place");
      // Open results only as a constructor's last item.
      if (GETARG_C(c) == 0) {
        if (call + 1 >= p->sizecode || GET_OPCODE(p->code[call + 1]) != OP_SETLIST ||
            GETARG_B(p->code[call + 1]) != 0)
          refuse(name, p, call, "a call");
        open = true;
      }
      checkFunction(name, f);
      pc = call;
      break;
    }
    default:
      break;
    }
    // What the instruction wrote: register A, for LOADNIL up to B, for a
    // function and its call (whose frame lies above A) every register from A.
    int first = GETARG_A(i), last = first;
    Held loaded = OTHER;
    if (op == OP_LOADK)
      loaded = constantHeld(p, GETARG_Bx(i));
    else if (op == OP_MOVE)
      loaded = inRegister(GETARG_B(i));
    else if ((op >= OP_ADD && op <= OP_POW) || op == OP_UNM)
      loaded = NUMBER; // of numbers, as checked above
    if (op == OP_LOADNIL)
      last = GETARG_B(i);
    else if (op == OP_CLOSURE)
      last = p->maxstacksize - 1;
    else if (op == OP_SETTABLE || op == OP_SETGLOBAL || op == OP_SETLIST || op == OP_RETURN)
      last = first - 1;
    for (int r = first; r <= last && r < p->maxstacksize; ++r)
      held[static_cast<size_t>(r)] = loaded;
  }
}

} // namespace

void checkDataChunk(lua_State* L, const char* name) {
  const Closure* chunk = static_cast<const Closure*>(lua_topointer(L, -1));
  if (!lua_isfunction(L, -1) || chunk->c.isC)
    throw LuaException(lang::Format("{0}: refused: no chunk", name));
  checkFunction(name, chunk->l.p);
}

} // namespace lua
