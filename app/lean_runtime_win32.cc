// Keeps heavy runtime machinery the program never needs out of setup.exe.
//
// The C++ runtime pulls in parts by the functions it calls, and two of them
// cost far more than they give this program:
//
//  - Its default handler for an exception that nobody catches prints the
//    exception's type, and for that links in a whole C++ name demangler
//    (about 48 KB). This program catches every exception it raises, and a
//    window program has no console to print to, so a plain abort serves.
//  - The helpers that the containers and strings call to raise their errors
//    (a length beyond the maximum, a null string, an index out of range)
//    throw the standard error classes, which carry their message in the
//    runtime's old copy-on-write string: a second string implementation,
//    its instantiations and what they need (about 50 KB). Here they raise
//    the program's own Exception, which every handler already catches.
//
// Defining these functions here keeps the runtime's own definitions, and
// everything they drag along, out of the link. Should a runtime need another
// helper from the same unit, the link fails loudly with a duplicate symbol,
// never silently.
#include <cstdlib>
#include <new>
#include <string>

#include "platform/errors.h"

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_length_error(const char* what) {
  Throw<Exception>(std::string("Length error: ") + what);
}

void __throw_logic_error(const char* what) {
  Throw<Exception>(std::string("Logic error: ") + what);
}

// The format's placeholders stay unfilled: formatting would need printf.
void __throw_out_of_range_fmt(const char* format, ...) {
  Throw<Exception>(std::string("Out of range: ") + format);
}

void __throw_bad_alloc() { throw std::bad_alloc(); }

void __throw_bad_array_new_length() { throw std::bad_alloc(); }

void __throw_bad_function_call() { Throw<Exception>("Call of an empty function"); }

void __throw_system_error(int code) { Throw<Exception>("System error " + std::to_string(code)); }

}  // namespace std
