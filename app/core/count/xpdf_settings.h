// Poppler's process-wide settings object, made at start-up and deleted on
// the exit path.
#pragma once

void CreateXpdfSettings();
void DeleteXpdfSettings();
bool XpdfSettingsExist();
