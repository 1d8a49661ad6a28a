#pragma once

// The stored settings go into the tint engine, in the order the engine needs: the enabled flag
// silently first (the engine neither starts nor stops), then colour, opacity and the schedule.
void pushStoredSettingsIntoEngine();

// Start-up of the tint alone (without the application delegate): the stored settings are pushed
// into the engine, which starts at once, without a fade, when tinting is on.
void launchTint();
