#pragma once
// Writes a message as a page would post it. The program itself never writes
// these; tests, the fuzz target and the page-test helper do, to check that
// every kind survives the parse unchanged.

#include <string>

#include "chrome/webview/ipc_message.h"

namespace tessary::chrome::webview {

enum class IpcForm { Object, Array };

std::string write_ipc_message(const IpcMessage& message, IpcForm form = IpcForm::Object);

}  // namespace tessary::chrome::webview
