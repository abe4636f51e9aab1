#include "platform/console.h"

#include <unistd.h>

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }
