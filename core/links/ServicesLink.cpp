/*
 * Passes a design event by name to the installed ServicesLink.
 */
#include "core/links/ServicesLink.h"

#include "core/links/Link.h"

void SendDesignEvent(std::string_view name) {
  Link<ServicesLink>::Call("DesignEvent", name, [&](ServicesLink& services) { services.DesignEvent(name); });
}
