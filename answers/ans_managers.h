// The answers' manager kinds of the project.
#pragma once

// Registers the answer database and the form selects with their sections,
// and the object pickers' lookup of the form selects.
void Ans_RegisterManagers();
