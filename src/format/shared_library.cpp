/*
 * Opens shared libraries at run time and finds their symbols. Each name is opened once: the
 * result, good or failed, is cached in a static map and handed out by reference.
 */
#include "format/shared_library.h"

#include <dlfcn.h>

#include <map>
#include <string>

namespace kestrova {

const SharedLibrary& OpenSharedLibrary(const char* runTimeName) {
  static std::map<std::string, SharedLibrary> opened;
  // A reference into a std::map stays valid when later names are added, so earlier callers keep a
  // working reference.
  auto [entry, isNew] = opened.try_emplace(runTimeName);
  SharedLibrary& library = entry->second;
  if (!isNew) return library;
  library.handle = ::dlopen(runTimeName, RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) {
    // This is read right after the failed dlopen so that the message belongs to this call.
    const char* why = ::dlerror();
    library.error =
        std::string(runTimeName) + " cannot be loaded" + (why ? std::string(": ") + why : "");
  }
  return library;
}

void* LibrarySymbol(const SharedLibrary& library, const char* name, std::string& error) {
  if (!library.Ok()) {
    error = library.error;
    return nullptr;
  }
  void* address = ::dlsym(library.handle, name);
  if (address == nullptr) error = std::string(name) + " is missing from a library it needs";
  return address;
}

}  // namespace kestrova
