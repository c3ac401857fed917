#ifndef APP_HOST_REGISTRYGONE_H
#define APP_HOST_REGISTRYGONE_H

#include "lang/String.h"

// What a script function that needs the resource registry raises once the
// application has released it (the script host's last calls run after).
inline lang::String registryGoneMessage(const char* function) {
  return lang::String("Trying to use ") + function + " after the resources have been destroyed";
}

#endif
