/*
 * Writes a message as JSON text in the object or the array form, walking the KEYS and fields()
 * that parse_ipc_message reads by, so both directions agree on names and order.
 */
#include "chrome/webview/ipc_writer.h"

#include <nlohmann/json.hpp>

namespace tessary::chrome::webview {

std::string write_ipc_message(const IpcMessage& message, IpcForm form) {
  return std::visit(
      [form](auto kind) {
        using Kind = decltype(kind);
        // Works on the visitor's own copy, because fields() is not const.
        auto fields = kind.fields();
        nlohmann::json out = form == IpcForm::Object ? nlohmann::json::object() : nlohmann::json::array();
        if (form == IpcForm::Object) {
          out["type"] = std::string(Kind::TYPE);
        } else {
          out.push_back(std::string(Kind::TYPE));
        }
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          if (form == IpcForm::Object) {
            ((out[std::string(Kind::KEYS[I])] = std::get<I>(fields)), ...);
          } else {
            (out.push_back(std::get<I>(fields)), ...);
          }
        }(std::make_index_sequence<Kind::KEYS.size()>{});
        // Throws if a string field is not valid UTF-8.
        return out.dump();
      },
      message);
}

}  // namespace tessary::chrome::webview
