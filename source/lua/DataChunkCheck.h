#ifndef LUA_DATACHUNKCHECK_H
#define LUA_DATACHUNKCHECK_H

#include "lua.h"

namespace lua {

// Checks the chunk compiled from source on top of L's stack (a function, left
// there) as data, to be run in an environment without metatable: it may only
// assign constants, build tables and do arithmetic on numbers (1/0, 0/0,
// -(1/0)), as the table writer's output does, so that it runs each
// instruction at most once, each in a time that does not grow with the file,
// and its time and memory grow with its size. Allowed, in the chunk and in
// each function in it:
//   LOADK, LOADBOOL (without its skip), LOADNIL, MOVE, GETUPVAL, GETGLOBAL,
//   SETGLOBAL, SETTABLE, NEWTABLE (sizes bounded by the code), SETLIST,
//   RETURN (of fixed count);
//   ADD, SUB, MUL, DIV, MOD, POW and UNM of numbers only: each operand a
//   number constant, or a register that holds a number because it was
//   loaded with a number constant (LOADK, for the constants past the first
//   256 that no operand reaches), moved from such a register or written by
//   such arithmetic. Arithmetic on a string would convert the whole string
//   (strtod) at each instruction, a time that grows with the string;
//   a function defined and called in place, once, with no arguments
//   ("(function() ... end)()", as a table too large for one function's
//   constants is written): CLOSURE and the CALL of its register right after.
// No jump, loop, test or comparison, no other call, no concatenation, length
// or not, no field read (GETTABLE, SELF: the strings' methods stay out of
// reach), no upvalue write, no vararg. With no jump, code runs straight; a
// function runs only from the call after its CLOSURE, and each function has
// one, so each runs at most once; and as the compiler reads no register it
// has not written since, no function value is kept. Every value is one the
// chunk made, so no metamethod runs either.
//
// Throws lua::LuaException "{name}:{line}: refused: it does more than assign
// constants ({what})" for anything else: a refusal, not a compile error.
void checkDataChunk(lua_State* L, const char* name);

} // namespace lua

#endif
