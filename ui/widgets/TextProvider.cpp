/*
 * Returns an empty string for either lookup, whatever code is passed.
 */
#include "ui/widgets/TextProvider.h"

#include "platform/engine/Registry.h"

std::string TextProvider::locateEN(TextEnum) {
  return {};
}

std::string TextProvider::locateAR(TextEnum) {
  return {};
}

REGISTER_COMPONENT(TextProvider);
