// Message boxes: ShowMessage goes to a handler that the host or a test may replace.
#pragma once

#include <functional>
#include <string>

#include <WaveExport.h>

namespace vcl {

using TShowMessageHandler = std::function<void(const std::string& Msg)>;

WAVE_EXPORT void ShowMessage(const std::string& Msg);
// Installs a handler and returns the one it replaces; an empty handler restores the
// default, which writes the message to standard output.
WAVE_EXPORT TShowMessageHandler SetShowMessageHandler(TShowMessageHandler Handler);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TShowMessageHandler;
using vcl::ShowMessage;
using vcl::SetShowMessageHandler;
#endif
