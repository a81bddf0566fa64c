// The layouts of the values the output layer keeps in spare bytes of stored
// records, each from the one description that reads and writes it, as the
// layout listing keeps them.
#pragma once

#include <string>

std::string Gfx_LayoutLayouts();
std::string Pie_ValuesLayouts();
std::string WebHF_GeomLayouts();
