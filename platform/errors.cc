#include "platform/errors.h"

void ThrowException(std::string message) { throw Exception(std::move(message)); }
