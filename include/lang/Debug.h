#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

// Writes a printf-style diagnostic to the debugger output. No newline is
// added: patterns end with "\n". The text is cut to 2003 bytes. Any thread.
void debugPrint(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

#endif
