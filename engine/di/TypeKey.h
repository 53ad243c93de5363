#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

/// Identity of a type inside the container: the address of a per-type static, the same in every
/// translation unit of the program. Cheap to compare and hash.
using TypeKey = const void*;

template <class T>
TypeKey TypeKeyOf()
{
    static const char tag = 0;
    return &tag;
}

/// The readable form of a mangled type name ("PEL::Domain::TapDomain"); the mangled text itself
/// if it cannot be demangled.
std::string DemangleTypeName(const char* mangled);

/// The readable name of T, for log lines. Computed once per type.
template <class T>
const std::string& TypeName()
{
    static const std::string name = DemangleTypeName(typeid(T).name());
    return name;
}

} // namespace engine
