// Describing a caught exception in trace texts (class name and message).
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace serverlink::detail {

inline std::string className(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
    std::free(demangled);
    return name;
}

// ", Exception, ErrorType:<class>, ErrorDesc:<message>" of the client's traces.
inline std::string clientException(const std::exception& e) {
    return ", Exception, ErrorType:" + className(e) + ", ErrorDesc:" + e.what();
}

// "<message> - <class>" of the server's exception texts.
inline std::string serverException(const std::exception& e) {
    return std::string(e.what()) + " - " + className(e);
}

} // namespace serverlink::detail
