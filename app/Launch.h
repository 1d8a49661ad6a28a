#pragma once

// Start-up of the tint: the settings object is made, the stored settings are pushed into the tint
// engine, and the engine starts at once, without a fade, when tinting is on.
void launchTint();
