// The standard library's default failure paths cost the one-file download
// more than the program they guard: the verbose terminate handler links the
// C++ demangler, and the exception classes behind std::__throw_* link a
// second, copy-on-write string implementation. The program catches only
// std::bad_alloc (at its out-of-memory boundaries), so every other one of
// those exceptions already ended in std::terminate, which printed to a
// console a GUI program does not have and exited with 3. Here each ends at
// once with a trap instead: an unhandled exception the crash reporter sees
// and reports, like any other crash.
//
// Linked into the shipped executable only; the tests keep the library's own
// paths. Defining these replaces the library's objects that hold them, so a
// symbol missed here shows as a duplicate definition at link time.
#include <exception>
#include <new>

namespace {

[[noreturn]] void FailFast() { __builtin_trap(); }

}  // namespace

namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = FailFast;
}  // namespace __cxxabiv1

namespace __gnu_cxx {
// std::get_terminate names it as its fallback.
void __verbose_terminate_handler() { FailFast(); }
}  // namespace __gnu_cxx

namespace std {

// The out-of-memory boundaries catch this one.
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }

void __throw_bad_cast() { FailFast(); }
void __throw_bad_typeid() { FailFast(); }
void __throw_bad_exception() { FailFast(); }
void __throw_logic_error(const char*) { FailFast(); }
void __throw_domain_error(const char*) { FailFast(); }
void __throw_invalid_argument(const char*) { FailFast(); }
void __throw_length_error(const char*) { FailFast(); }
void __throw_out_of_range(const char*) { FailFast(); }
void __throw_out_of_range_fmt(const char*, ...) { FailFast(); }
void __throw_runtime_error(const char*) { FailFast(); }
void __throw_range_error(const char*) { FailFast(); }
void __throw_overflow_error(const char*) { FailFast(); }
void __throw_underflow_error(const char*) { FailFast(); }
// A lock that cannot be taken (std::mutex).
void __throw_system_error(int) { FailFast(); }

}  // namespace std
