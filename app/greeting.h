// The start-up and farewell animations: "Hi there!" slides in and rises,
// "Bye!" falls diagonally off the screen.
#pragma once

#include "platform/window/window_service.h"

namespace tk {

void PlayGreeting(WindowService& windows);
void PlayFarewell(WindowService& windows);

}  // namespace tk
