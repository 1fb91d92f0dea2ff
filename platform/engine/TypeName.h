// Readable names of C++ types, for log lines that name a class.
#pragma once

#include <string>
#include <typeinfo>

namespace platform {

// With its namespaces ("net::ParseManager").
std::string FullTypeName(const std::type_info& type);
// Without them ("ParseManager").
std::string ShortTypeName(const std::type_info& type);

}  // namespace platform
