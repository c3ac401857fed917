#ifndef PLATFORM_MESSAGEBOX_H
#define PLATFORM_MESSAGEBOX_H

namespace platform {

class Window;

enum class MessageBoxButtons { Ok, AbortRetryIgnore };
enum class MessageBoxIcon { None, Error, Warning, Information };
enum class MessageBoxResult { Ok, Abort, Retry, Ignore };

// Shows a modal message box and returns the button chosen. The box is real
// only when someone can answer it: a display is there (DISPLAY or
// WAYLAND_DISPLAY), standard input is a terminal and TREBUCHET_HEADLESS is
// not 1. Otherwise the title and text go to standard error and the answer is
// TREBUCHET_BOX_ANSWER (abort, retry, ignore or ok, any case) when that is
// one of the box's buttons, else Ignore (Abort/Retry/Ignore) or Ok. owner, the
// window the box belongs to, may be null.
MessageBoxResult showMessageBox(const char* title, const char* text, MessageBoxButtons buttons,
                                MessageBoxIcon icon = MessageBoxIcon::None,
                                const Window* owner = nullptr);

// Answers every box instead of the display or the environment while installed.
typedef MessageBoxResult (*MessageBoxHandler)(void* context, const char* title, const char* text,
                                              MessageBoxButtons buttons);

struct MessageBoxHook {
  MessageBoxHandler handler;
  void* context;
};

// Installs hook (a null handler restores the normal box) and returns the one
// it replaces.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// The answer a box without anyone to see it gives: TREBUCHET_BOX_ANSWER when
// it names one of the buttons, else the default.
MessageBoxResult unattendedAnswer(MessageBoxButtons buttons);
// Ok for a box of one button, else Ignore.
MessageBoxResult defaultAnswer(MessageBoxButtons buttons);

// True when a real box can be shown and answered (see showMessageBox).
bool messageBoxIsInteractive();

} // namespace platform

#endif
