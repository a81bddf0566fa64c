// Collects the warnings the toolkit under the layer prints while it lives
// (its own checks of misuse, such as an item view handed an editor it does
// not know). Every message is still printed as before. One at a time.
#pragma once

#include <string>
#include <vector>

namespace pui::testing {

class ToolkitWarnings {
public:
    ToolkitWarnings();
    ~ToolkitWarnings();
    ToolkitWarnings(const ToolkitWarnings&) = delete;
    ToolkitWarnings& operator=(const ToolkitWarnings&) = delete;

    const std::vector<std::string>& Texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

} // namespace pui::testing
