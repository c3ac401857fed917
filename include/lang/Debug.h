#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

// Writes a printf-style diagnostic to the debugger output, which a player
// does not see unless asked for (platform/DebugOutput.h). No newline is
// added: patterns end with "\n". The text is cut to 2003 bytes. Any thread.
void debugPrint(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The same for a message that needs a person (a warning, a script error):
// it also reaches the terminal while the full stream is not shown.
void debugNotice(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

#endif
