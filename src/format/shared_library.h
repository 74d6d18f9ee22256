#pragma once

#include <string>

namespace kestrova {

// A library that only some formats need (zlib, libpng, FreeType) is opened when a file of such a
// format is first read or written, so that the editor and the other conversions never pay for
// loading it at start-up.
struct SharedLibrary {
  void* handle = nullptr;
  std::string error;  // why it could not be opened or a symbol was missing

  bool Ok() const { return handle != nullptr && error.empty(); }
};

// Opens the library by its run-time name ("libz.so.1") once per process; later calls give the
// same library, or the same error.
const SharedLibrary& OpenSharedLibrary(const char* runTimeName);

// The address of a symbol, or nullptr with `library.error` explaining which is missing.
void* LibrarySymbol(const SharedLibrary& library, const char* name, std::string& error);

// A symbol as a pointer of the type of the library's own declaration:
// `auto inflate = LibraryFunction<decltype(::inflate)>(zlib, "inflate", error);`
template <typename Function>
Function* LibraryFunction(const SharedLibrary& library, const char* name, std::string& error) {
  return reinterpret_cast<Function*>(LibrarySymbol(library, name, error));
}

}  // namespace kestrova
