// The stored layouts of the report records, each from the one description
// that reads and writes it (offset, width, use, name), as the layout listing
// keeps them.
#pragma once

#include <string>

std::string FigItems_Layouts();
std::string FigGroups_Layouts();
std::string Fig_FileLayouts();
std::string Banner_Layouts();
std::string Rescale_Layouts();
std::string RptOn_Layouts();
std::string QGroup_Layouts();
std::string Fill_Layouts();
std::string RptLbl_Layouts();
