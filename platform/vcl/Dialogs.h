// Message boxes: ShowMessage goes to a handler that the host or a test may replace.
#pragma once

#include <functional>
#include <string>

using TShowMessageHandler = std::function<void(const std::string& Msg)>;

void ShowMessage(const std::string& Msg);
// Installs a handler and returns the one it replaces; an empty handler restores the
// default, which writes the message to standard output.
TShowMessageHandler SetShowMessageHandler(TShowMessageHandler Handler);
