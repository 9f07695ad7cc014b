// The tools' keys as File > "Keys..." lists them, a line each; a heading has no leading blank.
// The README's tables say the same.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> app_tool_keys();

class env_core;
// Gives the desktop its keys for the tools: the table above for File > "Keys...", and what
// Ctrl+C copies of the tool in front and Ctrl+V types into it (app/clipboard.h).
void app_attach_tool_keys(env_core& core);
