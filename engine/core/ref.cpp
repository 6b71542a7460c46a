/*
 * Supports Ref's failure path: it makes type names readable and turns use of an empty Ref into a
 * logged exception.
 */
#include "engine/core/ref.h"

#include <cstdlib>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "engine/base/log.h"

namespace eng::ref_detail {

std::string Demangle(const char* mangled) {
#if defined(__GNUG__)
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && plain) {
        std::string out(plain);
        // The demangler allocates with malloc, so the buffer is copied and then released with
        // free.
        std::free(plain);
        return out;
    }
    std::free(plain);
#endif
    // Without the GNU ABI, or when demangling fails, the name is returned unchanged.
    return mangled;
}

void ReportEmpty(std::string_view typeName, bool expired) {
    const std::string text = "Ref<" + std::string(typeName) + "> used while empty: " +
                             (expired ? "its target was destroyed" : "it was never set");
    Log::Error(text);
    throw EmptyRefError(text);
}

}  // namespace eng::ref_detail
