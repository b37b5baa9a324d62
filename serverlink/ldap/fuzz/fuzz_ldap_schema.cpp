// Schema descriptions come from the directory server: the text helpers must take any bytes.
// Input: a class name, a NUL byte, then the schema text.
#include "serverlink/vel_ldap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\0');
    std::string name = cut == std::string::npos ? "person" : input.substr(0, cut);
    std::string text = cut == std::string::npos ? input : input.substr(cut + 1);
    std::vector<std::string> names;
    std::string definition = serverlink::TVelLDAP::FindClassData(text, name);
    serverlink::TVelLDAP::GetOptionalAttributes(definition, names);
    serverlink::TVelLDAP::GetMandatoryAttributes(definition, names);
    serverlink::TVelLDAP::GetAuxiliaryClasses(definition, names);
    serverlink::TVelLDAP::GetSuperClass(definition);
    serverlink::TVelLDAP::GetOptionalAttributes(text, names);
    serverlink::TVelLDAP::GetMandatoryAttributes(text, names);
    serverlink::TVelLDAP::GetSuperClass(text);
    return 0;
}
