// The promotion registry. Not read yet: the reply changes nothing.
#include "net/parse/ParseManager.h"

void ParseManager::OnPromoDeal(const std::string&) {}
