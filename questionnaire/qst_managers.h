// The questionnaire's manager kinds of the project.
#pragma once

// Registers the scales, the languages and the question store with their
// sections.
void Qst_RegisterManagers();
