// Start-up installation of the export writers of the tagged format, database
// files and SQL tables and the opening of tagged files as projects.
#pragma once

void ExpPml_InstallHooks();
