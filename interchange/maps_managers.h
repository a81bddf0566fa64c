// The interchange's manager kinds of the project.
#pragma once

// Registers the import setups and the export maps with their sections.
void Interchange_RegisterManagers();
