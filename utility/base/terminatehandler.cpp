// The C++ runtime's default terminate handler writes the demangled type of an uncaught
// exception to the error stream and then aborts. A GUI program has no error stream, and the
// demangler adds 46 KB to every program that carries it; this definition of the runtime's
// handler takes the place of the library's in the programs that link it (static linking
// resolves the name here first), and only aborts, as the library's does after its message.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
