// The tools' keys as File > "Keys..." lists them, a line each; a heading has no leading blank.
// The README's tables say the same.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> app_tool_keys();
