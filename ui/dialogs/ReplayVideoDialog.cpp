/*
 * Registers the dialog as a component with its three references as fields.
 */
#include "ui/dialogs/ReplayVideoDialog.h"

#include "platform/engine/Registry.h"
#include "platform/widgets/Button.h"

REGISTER_COMPONENT(ReplayVideoDialog, Popup, GameStartButton, ReplayButton);
